import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNetworkStatus } from '@/core/offline/network';
import { toast } from '@/shared/toast';
import { SessionStore, useSessionState } from './SessionStore';
import { myRolesQuery } from './myRoles.queries';

export const ROLES_CHANGED_TEXT = 'Vos rôles ont été modifiés : votre espace a été mis à jour.';
export const ROLES_POLL_MS = 60_000;

let lastAnnounced: string | null = null;

/** Applies roles read from the server; shows the toast once per new role set. Answers whether they changed. */
export function applyServerRoles(roles: unknown): boolean {
  if (!Array.isArray(roles)) return false;
  const list = roles.filter((r): r is string => typeof r === 'string');
  if (!SessionStore.syncRoles(list)) return false;
  const signature = [...list].sort().join('|');
  if (signature !== lastAnnounced) {
    lastAnnounced = signature;
    toast.info(ROLES_CHANGED_TEXT, { icon: '🔑', duration: 6000 });
  }
  return true;
}

/** Re-reads the user's roles every minute and on focus; the workspace guards then follow any change. */
export function RolesWatcher() {
  const { status } = useSessionState();
  const { isOnline } = useNetworkStatus();
  const { data } = useQuery({
    ...myRolesQuery(),
    enabled: status === 'Authenticated' && isOnline,
    refetchInterval: ROLES_POLL_MS,
    refetchOnWindowFocus: 'always',
  });
  useEffect(() => {
    if (data) applyServerRoles(data.roles);
  }, [data]);
  return null;
}
