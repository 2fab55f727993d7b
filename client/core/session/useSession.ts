import { useMemo } from 'react';
import { SessionStore, useSessionState, type StoredSession } from './SessionStore';
import { isDirector, isDualRole, isTeacher } from './roles';
import { login, logout, resetSession } from './auth';

/** The signed-in user and the session operations, for views. */
export function useSession() {
  const { status, session } = useSessionState();
  return useMemo(() => {
    const roles = session?.roles ?? [];
    return {
      status,
      user: session,
      roles,
      isAuthenticated: status === 'Authenticated',
      isTeacher: isTeacher(roles),
      isDirector: isDirector(roles),
      isDualRole: isDualRole(roles),
      login,
      logout,
      resetSession,
      syncRoles: (next: string[]) => SessionStore.syncRoles(next),
      setUser: (next: StoredSession | null, remember?: boolean) => SessionStore.setUser(next, remember),
    };
  }, [status, session]);
}
