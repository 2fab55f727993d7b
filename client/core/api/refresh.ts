import { JWT_KEY, REFRESH_KEY, SessionStore, readRefreshToken } from '@/core/session/SessionStore';
import { resolveUrl } from './baseUrl';

let running: Promise<boolean> | null = null;

async function renew(): Promise<boolean> {
  const refreshToken = readRefreshToken();
  if (!refreshToken) return false;
  try {
    const res = await fetch(resolveUrl('/api/token/refresh'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify({ refresh_token: refreshToken }),
    });
    if (!res.ok) return false;
    const answer = (await res.json()) as { token?: unknown; refresh_token?: unknown };
    if (typeof answer.token !== 'string' || !answer.token) return false;
    const newRefresh = typeof answer.refresh_token === 'string' && answer.refresh_token ? answer.refresh_token : undefined;
    const storage = localStorage.getItem(JWT_KEY) !== null ? localStorage : sessionStorage;
    storage.setItem(JWT_KEY, answer.token);
    if (newRefresh) storage.setItem(REFRESH_KEY, newRefresh);
    SessionStore.applyRenewedTokens(answer.token, newRefresh);
    return true;
  } catch {
    return false;
  }
}

/** Renews the access token; concurrent callers share one renewal. Answers whether it worked. */
export function refreshAccessToken(): Promise<boolean> {
  running ??= renew().finally(() => {
    running = null;
  });
  return running;
}
