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
  /** Order of queueing within this run: breaks ties between writes queued in the same millisecond. */
  sequence?: number;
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

let lastSequence = 0;
function nextSequence(): number {
  lastSequence += 1;
  return lastSequence;
}

/** Queue order: time of first queueing, then order of queueing (records of older versions have none). */
function byQueueOrder(a: QueuedMutation, b: QueuedMutation): number {
  return a.timestamp - b.timestamp || (a.sequence ?? 0) - (b.sequence ?? 0);
}

/** Whether the stored record is still the one that was read (not replaced, not removed). */
function isSame(stored: QueuedMutation | undefined, idempotencyKey: string | undefined): stored is QueuedMutation {
  return stored !== undefined && (idempotencyKey === undefined || stored.idempotencyKey === idempotencyKey);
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
      sequence: nextSequence(),
      status: 'pending',
      retryCount: 0,
      idempotencyKey: id,
    };
    await set(MUTATION_PREFIX + id, record, db());
    changed();
    return record;
  },

  /** Keeps one always-current record per object: same id, first place in the queue, fresh key. */
  async upsert(id: string, record: Omit<QueuedMutation, 'id' | 'timestamp' | 'status' | 'retryCount' | 'idempotencyKey'> & Partial<QueuedMutation>): Promise<QueuedMutation> {
    const existing = await get<QueuedMutation>(MUTATION_PREFIX + id, db());
    const next: QueuedMutation = {
      ...record,
      id,
      timestamp: existing?.timestamp ?? Date.now(),
      sequence: existing ? existing.sequence : nextSequence(),
      status: 'pending',
      retryCount: 0,
      idempotencyKey: newUuid(),
    };
    delete next.errorMessage;
    await set(MUTATION_PREFIX + id, next, db());
    changed();
    return next;
  },

  /** Every record, in queue order (oldest first). */
  async getAll(): Promise<QueuedMutation[]> {
    const all = await entries<IDBValidKey, QueuedMutation>(db());
    return all
      .filter(([key]) => isRecordKey(key))
      .map(([, value]) => value)
      .sort(byQueueOrder);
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

  /**
   * Merges `fields` into a queued record. With `idempotencyKey`, only while the record still holds that key:
   * a record replaced (`upsert`) or removed meanwhile is left as it is. Answers whether it was updated.
   */
  async update(id: string, fields: Partial<QueuedMutation>, idempotencyKey?: string): Promise<boolean> {
    const existing = await get<QueuedMutation>(MUTATION_PREFIX + id, db());
    if (!isSame(existing, idempotencyKey)) return false;
    await set(MUTATION_PREFIX + id, { ...existing, ...fields, id }, db());
    changed();
    return true;
  },

  /** Deletes a record; with `idempotencyKey`, only while the record still holds that key (not replaced). */
  async remove(id: string, idempotencyKey?: string): Promise<void> {
    if (idempotencyKey !== undefined && !isSame(await get<QueuedMutation>(MUTATION_PREFIX + id, db()), idempotencyKey)) return;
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
