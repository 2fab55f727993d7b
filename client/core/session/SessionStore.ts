import { useSyncExternalStore } from 'react';

/** What is kept of a sign-in, as JSON under the key `auth`. */
export interface StoredSession {
  token: string;
  refresh_token?: string;
  roles: string[];
  firstname?: string;
  lastname?: string;
  email?: string;
}

export type SessionStatus = 'Unknown' | 'Guest' | 'Authenticated';

export interface SessionState {
  status: SessionStatus;
  session: StoredSession | null;
}

export const AUTH_KEY = 'auth';
export const JWT_KEY = 'jwt_token';
export const REFRESH_KEY = 'refresh_token';
export const AUTH_STORAGE_KEY = 'auth_storage';
const SESSION_KEYS = [AUTH_KEY, JWT_KEY, REFRESH_KEY] as const;

function safeStorage(kind: 'local' | 'session'): Storage | null {
  try {
    return kind === 'local' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

function readKey(key: string): string | null {
  return safeStorage('local')?.getItem(key) ?? safeStorage('session')?.getItem(key) ?? null;
}

/** The access token: persistent storage first, then per-run storage. */
export function readAccessToken(): string | null {
  return readKey(JWT_KEY);
}

/** The refresh token: persistent storage first, then per-run storage. */
export function readRefreshToken(): string | null {
  return readKey(REFRESH_KEY);
}

function parseSession(text: string | null): StoredSession | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== 'object') return null;
    const s = value as Partial<StoredSession>;
    if (typeof s.token !== 'string' || !s.token) return null;
    return { ...s, token: s.token, roles: Array.isArray(s.roles) ? s.roles : [] };
  } catch {
    return null;
  }
}

/** Removes every session key from both storages, and the storage choice. */
export function clearStoredSession(): void {
  for (const kind of ['local', 'session'] as const) {
    const storage = safeStorage(kind);
    for (const key of SESSION_KEYS) storage?.removeItem(key);
  }
  safeStorage('local')?.removeItem(AUTH_STORAGE_KEY);
}

type Listener = () => void;

/**
 * The signed-in user, kept in persistent storage ("Se souvenir de moi") or per-run storage, and
 * published to every view.
 */
class SessionStoreImpl {
  private state: SessionState = { status: 'Unknown', session: null };
  private listeners = new Set<Listener>();

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): SessionState => this.state;

  private publish(session: StoredSession | null) {
    this.state = { status: session ? 'Authenticated' : 'Guest', session };
    for (const listener of this.listeners) listener();
  }

  /** Reads the stored session at start; no server call, so an offline start works. */
  init(): SessionState {
    const session = parseSession(safeStorage('local')?.getItem(AUTH_KEY) ?? null) ?? parseSession(safeStorage('session')?.getItem(AUTH_KEY) ?? null);
    this.publish(session);
    return this.state;
  }

  /**
   * Stores or clears a session. `remember` undefined keeps the storage named by `auth_storage`
   * (persistent when absent); true/false choose persistent or per-run storage and record the choice.
   */
  setUser(session: StoredSession | null, remember?: boolean): void {
    if (!session || !session.token) {
      clearStoredSession();
      this.publish(null);
      return;
    }
    const local = safeStorage('local');
    let kind: 'local' | 'session';
    if (remember === undefined) {
      kind = local?.getItem(AUTH_STORAGE_KEY) === 'session' ? 'session' : 'local';
    } else {
      kind = remember ? 'local' : 'session';
      local?.setItem(AUTH_STORAGE_KEY, kind);
    }
    const target = safeStorage(kind);
    const other = safeStorage(kind === 'local' ? 'session' : 'local');
    for (const key of SESSION_KEYS) other?.removeItem(key);
    target?.setItem(AUTH_KEY, JSON.stringify(session));
    target?.setItem(JWT_KEY, session.token);
    if (session.refresh_token) target?.setItem(REFRESH_KEY, session.refresh_token);
    else target?.removeItem(REFRESH_KEY);
    this.publish(session);
  }

  /** Replaces the stored roles when they differ (compared sorted); answers whether they did. */
  syncRoles(roles: string[] | null | undefined): boolean {
    const session = this.state.session;
    if (!session || !roles) return false;
    const a = [...session.roles].sort().join('|');
    const b = [...roles].sort().join('|');
    if (a === b) return false;
    this.setUser({ ...session, roles: [...roles] });
    return true;
  }

  /** After a token renewal: the stored tokens were already written; refresh the published session. */
  applyRenewedTokens(token: string, refreshToken?: string): void {
    const storage = safeStorage('local')?.getItem(JWT_KEY) !== null ? safeStorage('local') : safeStorage('session');
    const session = parseSession(storage?.getItem(AUTH_KEY) ?? null);
    if (!session) return;
    const renewed: StoredSession = { ...session, token, ...(refreshToken ? { refresh_token: refreshToken } : {}) };
    storage?.setItem(AUTH_KEY, JSON.stringify(renewed));
    this.publish(renewed);
  }

  /** Forgets the session at once (incurable 401 or sign-out). */
  clear(): void {
    this.setUser(null);
  }
}

export const SessionStore = new SessionStoreImpl();
export type SessionStoreType = SessionStoreImpl;

/** The current session state, re-rendered on every change. */
export function useSessionState(): SessionState {
  return useSyncExternalStore(SessionStore.subscribe, SessionStore.getState, SessionStore.getState);
}
