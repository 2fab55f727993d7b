import { toast } from '@/shared/toast';
import { OfflineQueue } from './queue';

/** "2 modifications hors-ligne d'un autre compte ont ete supprimees." */
export function otherAccountDeletedText(count: number): string {
  const plural = count > 1;
  return `${count} modification${plural ? 's' : ''} hors-ligne d'un autre compte ${plural ? 'ont ete supprimees' : 'a ete supprimee'}.`;
}

/** At sign-in: writes queued by another account are deleted, then the account becomes the owner. */
export async function checkQueueOwner(identifier: string | null | undefined): Promise<void> {
  if (!identifier) return;
  const owner = await OfflineQueue.getOwner();
  if (owner !== undefined && owner !== identifier) {
    const count = await OfflineQueue.getCount();
    await OfflineQueue.clear();
    if (count > 0) toast.error(otherAccountDeletedText(count), { duration: 6000 });
  }
  await OfflineQueue.setOwner(identifier);
}

/** When the signed-in user changes his own e-mail, his queued writes stay his. */
export async function renameQueueOwner(oldEmail: string, newEmail: string): Promise<void> {
  if (!newEmail || oldEmail === newEmail) return;
  const owner = await OfflineQueue.getOwner();
  if (owner === oldEmail) await OfflineQueue.setOwner(newEmail);
}
