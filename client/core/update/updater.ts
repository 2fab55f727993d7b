import { hostBridge } from '@/core/api';
import { applyUpdateEvent, initialProgress, type DownloadProgress } from './progress';

/** What the host's check answers when a newer version exists. */
export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export interface FoundUpdate {
  offer: UpdateOffer;
  /** False when this installation cannot replace itself (read-only folder, not installed). */
  canSelfUpdate: boolean;
}

/**
 * Asks the host for a newer version. Nothing outside the desktop host, when the version is current,
 * or when the check fails (the failure only goes to the developer console).
 */
export async function checkForUpdate(): Promise<FoundUpdate | null> {
  if (!hostBridge.isAvailable()) return null;
  let offer: UpdateOffer | null;
  try {
    offer = await hostBridge.invoke<UpdateOffer | null>('plugin:updater|check');
  } catch (error) {
    console.error('Erreur lors de la vérification des mises à jour :', error);
    return null;
  }
  if (!offer) return null;
  let canSelfUpdate = true;
  try {
    canSelfUpdate = (await hostBridge.invoke<boolean>('can_self_update')) !== false;
  } catch (error) {
    console.error("Impossible de déterminer le mode d'installation :", error);
  }
  return { offer, canSelfUpdate };
}

/** Downloads, verifies and installs the offer, reporting the progress; fails with the host's error. */
export async function downloadAndInstall(offer: UpdateOffer, onProgress: (progress: DownloadProgress) => void) {
  let progress = initialProgress;
  const channel = hostBridge.channel((message) => {
    progress = applyUpdateEvent(progress, message);
    onProgress(progress);
  });
  try {
    await hostBridge.invoke('plugin:updater|download_and_install', { rid: offer.rid, onEvent: channel });
  } finally {
    hostBridge.unchannel(channel);
  }
}

export function restartApplication(): Promise<unknown> {
  return hostBridge.invoke('plugin:process|restart');
}
