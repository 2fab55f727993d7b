import { del, get, set, createStore, type UseStore } from 'idb-keyval';
import type { PersistedClient, Persister } from '@tanstack/react-query-persist-client';
import { defaultShouldDehydrateQuery, type Query } from '@tanstack/react-query';
import { version } from '@/package.json';
import { ONE_DAY } from './queryClient';

export const PERSIST_KEY = 'norbela-query-cache';
/** The application version (from package.json, read at build time): a saved cache of another version is dropped. */
export const CACHE_BUSTER = version;
export const PERSIST_MAX_AGE = ONE_DAY;
/** Saves are grouped: at most one write to the database per second, so typing never waits on it. */
export const SAVE_THROTTLE_MS = 1000;

/** Data that must never be written to disk (secrets, or answers the views want fresh at every start). */
export const NON_PERSISTED_KEYS = new Set<string>(['school-payment-providers', 'my-roles']);

/**
 * Answers are saved, except the keys above and queries marked `meta: { persist: false }`. An answer stays
 * saved when a later read of it failed (the server went away): dropping it then would lose, at the next
 * save, exactly what the device needs while the server is away.
 */
export function shouldPersistQuery(query: Query): boolean {
  const answered = defaultShouldDehydrateQuery(query) || (query.state.status === 'error' && query.state.data !== undefined);
  if (!answered) return false;
  if (query.meta?.persist === false) return false;
  const name = query.queryKey[0];
  return !(typeof name === 'string' && NON_PERSISTED_KEYS.has(name));
}

/** A saved answer whose last read failed is saved as the answer it holds, without the failure. */
function keptAsAnswered(client: PersistedClient): PersistedClient {
  const queries = client.clientState.queries.map((q) =>
    q.state.status === 'error' ? { ...q, state: { ...q.state, status: 'success' as const, error: null, fetchFailureCount: 0, fetchFailureReason: null } } : q,
  );
  return { ...client, clientState: { ...client.clientState, queries } };
}

let store: UseStore | undefined;
function db(): UseStore {
  store ??= createStore('keyval-store', 'keyval');
  return store;
}

/** A persister on the local database that writes the whole record at most once per second. */
export function createIdbPersister(throttleMs = SAVE_THROTTLE_MS): Persister & { flush(): Promise<void> } {
  let pending: PersistedClient | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let writing: Promise<void> = Promise.resolve();

  const flush = async () => {
    if (timer) clearTimeout(timer);
    timer = null;
    const client = pending;
    pending = null;
    if (!client) return writing;
    writing = writing.then(() => set(PERSIST_KEY, client, db())).catch((error) => {
      console.warn('Sauvegarde du cache impossible', error);
    });
    return writing;
  };

  return {
    persistClient(client) {
      pending = keptAsAnswered(client);
      if (!timer) timer = setTimeout(() => void flush(), throttleMs);
    },
    async restoreClient() {
      try {
        return await get<PersistedClient>(PERSIST_KEY, db());
      } catch (error) {
        console.warn('Lecture du cache impossible', error);
        await del(PERSIST_KEY, db()).catch(() => undefined);
        return undefined;
      }
    },
    async removeClient() {
      if (timer) clearTimeout(timer);
      timer = null;
      pending = null;
      await writing;
      await del(PERSIST_KEY, db());
    },
    flush,
  };
}

export const cachePersister = createIdbPersister();

/**
 * Writes the pending save at once when the page is hidden or left, so that a reload or a quit just after a
 * change does not bring back the answers from before it.
 */
export function saveCacheWhenPageHides(target: Window = window): void {
  const saveNow = () => void cachePersister.flush();
  target.addEventListener('pagehide', saveNow);
  target.document.addEventListener('visibilitychange', () => {
    if (target.document.visibilityState === 'hidden') saveNow();
  });
}

export const persistOptions = {
  persister: cachePersister,
  maxAge: PERSIST_MAX_AGE,
  buster: CACHE_BUSTER,
  dehydrateOptions: { shouldDehydrateQuery: shouldPersistQuery },
};
