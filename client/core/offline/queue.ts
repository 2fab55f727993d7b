import { createStore, del, entries, get, set, type UseStore } from 'idb-keyval';

export type QueuedMethod = 'POST' | 'PUT' | 'PATCH' | 'DELETE';
export type QueuedStatus = 'pending' | 'syncing' | 'failed';

/** One write waiting to be sent to the server. */
export interface QueuedMutation {
  id: string;
  endpoint: string;
  method: QueuedMethod;
  body?: unknown;
  meta: { description: string };
  timestamp: number;
  status: QueuedStatus;
  retryCount: number;
  idempotencyKey: string;
  errorMessage?: string;
}

export const MUTATION_PREFIX = 'norbela-mutation-';
export const OWNER_KEY = 'norbela-mutation-queue-owner';
export const QUEUE_CHANGE_EVENT = 'offline-queue-change';

let store: UseStore | undefined;
/** The local database shared with the saved query cache: `keyval-store` / `keyval`. */
function db(): UseStore {
  store ??= createStore('keyval-store', 'keyval');
  return store;
}

function changed(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(QUEUE_CHANGE_EVENT));
}

function isRecordKey(key: IDBValidKey): key is string {
  return typeof key === 'string' && key.startsWith(MUTATION_PREFIX) && key !== OWNER_KEY;
}

export function newUuid(): string {
  return crypto.randomUUID();
}

export const OfflineQueue = {
  /** Queues a write. `idempotencyKey` keeps the key of a write that was already attempted once. */
  async enqueue(
    endpoint: string,
    method: QueuedMethod,
    body: unknown,
    meta: { description: string },
    idempotencyKey?: string,
  ): Promise<QueuedMutation> {
    const id = idempotencyKey ?? newUuid();
    const record: QueuedMutation = {
      id,
      endpoint,
      method,
      ...(body === undefined ? {} : { body }),
      meta,
      timestamp: Date.now(),
      status: 'pending',
      retryCount: 0,
      idempotencyKey: id,
    };
    await set(MUTATION_PREFIX + id, record, db());
    changed();
    return record;
  },

  /** Keeps one always-current record per object: same id, first timestamp, fresh key. */
  async upsert(id: string, record: Omit<QueuedMutation, 'id' | 'timestamp' | 'status' | 'retryCount' | 'idempotencyKey'> & Partial<QueuedMutation>): Promise<QueuedMutation> {
    const existing = await get<QueuedMutation>(MUTATION_PREFIX + id, db());
    const next: QueuedMutation = {
      ...record,
      id,
      timestamp: existing?.timestamp ?? Date.now(),
      status: 'pending',
      retryCount: 0,
      idempotencyKey: newUuid(),
    };
    delete next.errorMessage;
    await set(MUTATION_PREFIX + id, next, db());
    changed();
    return next;
  },

  /** Every record, oldest first. */
  async getAll(): Promise<QueuedMutation[]> {
    const all = await entries<IDBValidKey, QueuedMutation>(db());
    return all
      .filter(([key]) => isRecordKey(key))
      .map(([, value]) => value)
      .sort((a, b) => a.timestamp - b.timestamp);
  },

  async getPending(includeFailed = false): Promise<QueuedMutation[]> {
    const all = await OfflineQueue.getAll();
    return all.filter((m) => m.status === 'pending' || m.status === 'syncing' || (includeFailed && m.status === 'failed'));
  },

  async getCount(): Promise<number> {
    return (await OfflineQueue.getAll()).length;
  },

  async get(id: string): Promise<QueuedMutation | undefined> {
    return get<QueuedMutation>(MUTATION_PREFIX + id, db());
  },

  async update(id: string, fields: Partial<QueuedMutation>): Promise<void> {
    const existing = await get<QueuedMutation>(MUTATION_PREFIX + id, db());
    if (!existing) return;
    await set(MUTATION_PREFIX + id, { ...existing, ...fields, id }, db());
    changed();
  },

  async remove(id: string): Promise<void> {
    await del(MUTATION_PREFIX + id, db());
    changed();
  },

  /** Deletes every record; the owner record stays. */
  async clear(): Promise<void> {
    const all = await entries<IDBValidKey, unknown>(db());
    await Promise.all(all.filter(([key]) => isRecordKey(key)).map(([key]) => del(key, db())));
    changed();
  },

  async getOwner(): Promise<string | undefined> {
    return get<string>(OWNER_KEY, db());
  },

  async setOwner(owner: string): Promise<void> {
    await set(OWNER_KEY, owner, db());
  },
};
