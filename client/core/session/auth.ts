import { apiClient } from '@/core/api/ApiClient';
import { resolveUrl } from '@/core/api/baseUrl';
import { clearQueryCache } from '@/core/cache/clear';
import { checkQueueOwner } from '@/core/offline/owner';
import { isOnline } from '@/core/offline/network';
import { decodeTokenClaims } from './claims';
import { SessionStore, readRefreshToken, type StoredSession } from './SessionStore';

/** The answer of POST `/api/login` and POST `/api/password/reset`. */
export interface LoginAnswer {
  token: string;
  refresh_token?: string;
  roles?: string[];
  user?: { firstname?: string; lastname?: string; email?: string };
}

const PLAIN_JSON = { contentType: 'application/json', accept: 'application/json', skipOfflineQueue: true } as const;

async function openSession(answer: LoginAnswer, remember: boolean, typedIdentifier?: string): Promise<LoginAnswer & { roles: string[] }> {
  const claims = decodeTokenClaims(answer.token);
  const roles = Array.isArray(answer.roles) ? answer.roles : claims.roles;
  await clearQueryCache().catch(() => undefined);
  await checkQueueOwner(answer.user?.email || claims.email || typedIdentifier).catch(() => undefined);
  const session: StoredSession = {
    token: answer.token,
    ...(answer.refresh_token ? { refresh_token: answer.refresh_token } : {}),
    roles,
    firstname: answer.user?.firstname ?? claims.firstname,
    lastname: answer.user?.lastname ?? claims.lastname,
    email: answer.user?.email ?? claims.email,
  };
  SessionStore.setUser(session, remember);
  return { ...answer, roles };
}

/** Signs in with an e-mail or NPI; answers the server's answer with the resolved roles. */
export async function login(username: string, password: string, rememberMe = false) {
  const answer = await apiClient.post<LoginAnswer>('/api/login', { username, password }, PLAIN_JSON);
  if (!answer || typeof answer.token !== 'string' || !answer.token) throw new Error('Réponse de connexion invalide');
  return openSession(answer, rememberMe, username);
}

/** Signs in from a password-reset answer, always remembered. */
export function resetSession(answer: LoginAnswer) {
  return openSession(answer, true);
}

export function requestPasswordReset(identifier: string) {
  return apiClient.post('/api/password/forgot', { identifier }, PLAIN_JSON);
}

export function resetPassword(token: string, password: string) {
  return apiClient.post<LoginAnswer>('/api/password/reset', { token, password }, PLAIN_JSON);
}

/** Asks the server to revoke the refresh token; never waits and never fails. */
function revokeRefreshToken(refreshToken: string | null): void {
  if (!refreshToken || !isOnline()) return;
  try {
    void fetch(resolveUrl('/api/logout'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify({ refresh_token: refreshToken }),
      keepalive: true,
    }).catch(() => undefined);
  } catch {
    // Best effort only.
  }
}

/** Forgets the session and empties the cache; the offline queue is kept for this account. */
export function logout(): Promise<void> {
  const refreshToken = readRefreshToken();
  SessionStore.setUser(null);
  revokeRefreshToken(refreshToken);
  return clearQueryCache().catch(() => undefined);
}

/** Sign-out buttons: forget the session, then load `/` afresh (the sign-in screen). */
export async function logoutAndReload(): Promise<void> {
  await logout();
  window.location.assign('/');
}
