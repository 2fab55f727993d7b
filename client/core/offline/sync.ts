import { resolveUrl } from '@/core/api/baseUrl';
import { refreshAccessToken } from '@/core/api/refresh';
import { invalidateAllQueries, refetchFailedQueries } from '@/core/cache/clear';
import { readAccessToken } from '@/core/session/SessionStore';
import { toast } from '@/shared/toast';
import { RECONNECTED_EVENT, isOnline, probeServer, reportAnswer, reportNoAnswer } from './network';
import { OfflineQueue, newUuid, type QueuedMutation } from './queue';

/** A temporary refusal (401, 408, 423, 425, 429, 5xx): the same write may succeed later. */
export class ServerError extends Error {
  constructor(readonly status: number) {
    super('Erreur serveur');
    this.name = 'ServerError';
  }
}

/** A refusal for good (any other 4xx), with the server's text. */
export class ValidationError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = 'ValidationError';
  }
}

const TEMPORARY = new Set([401, 408, 423, 425, 429]);
export const MAX_SERVER_FAILURES = 5;

export function isTemporaryStatus(status: number): boolean {
  return TEMPORARY.has(status) || status >= 500;
}

/** Sends one queued write with its idempotency key; renews the token once on 401. */
export async function replayMutation(record: QueuedMutation, repeated = false): Promise<void> {
  const headers = new Headers({ Accept: 'application/ld+json', 'X-Idempotency-Key': record.idempotencyKey || record.id });
  const token = readAccessToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  const hasBody = record.body !== undefined && record.method !== 'DELETE';
  if (hasBody) headers.set('Content-Type', 'application/ld+json');
  let res: Response;
  try {
    res = await fetch(resolveUrl(record.endpoint), {
      method: record.method,
      headers,
      body: hasBody ? JSON.stringify(record.body) : undefined,
    });
  } catch (error) {
    reportNoAnswer();
    throw error;
  }
  reportAnswer();
  if (res.ok) return;
  if (res.status === 401 && !repeated && (await refreshAccessToken())) return replayMutation(record, true);
  if (isTemporaryStatus(res.status)) throw new ServerError(res.status);
  let body: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(await res.text());
    if (parsed && typeof parsed === 'object') body = parsed as Record<string, unknown>;
  } catch {
    // An unreadable body counts as empty.
  }
  const text = (typeof body.message === 'string' && body.message) || (typeof body.detail === 'string' && body.detail) || 'Erreur de validation';
  throw new ValidationError(text, res.status);
}

export interface SyncResult {
  synced: number;
  failed: number;
  errors: string[];
}

let running = false;

/** Whether a replay is running now. */
export function isSyncRunning(): boolean {
  return running;
}

/** Whether a record read again just before its turn is still to be sent by this replay. */
function isDue(record: QueuedMutation | undefined, includeFailed: boolean): record is QueuedMutation {
  return record !== undefined && (record.status !== 'failed' || includeFailed);
}

/**
 * Replays the queue in queue order; see the rules on blocked addresses and repeated server failures. Each
 * record is read again just before it is sent, so that a record deleted meanwhile ("Supprimer", "Tout
 * supprimer", another account's sign-in) is not sent, and a record replaced meanwhile is sent with its
 * latest body. Outcomes are written back only to the record that was sent: a record replaced while it was
 * on the way keeps its new body and is sent next.
 */
export async function syncQueue(includeFailed = false): Promise<SyncResult> {
  const result: SyncResult = { synced: 0, failed: 0, errors: [] };
  if (running || !isOnline() || !readAccessToken()) return result;
  running = true;
  try {
    const listed = await OfflineQueue.getPending(includeFailed);
    if (listed.length === 0) return result;
    for (const r of listed) {
      if (r.status === 'syncing') await OfflineQueue.update(r.id, { status: 'pending' }, r.idempotencyKey);
    }
    const blocked = new Set<string>();
    let stopped = false;
    for (const { id } of listed) {
      let record = await OfflineQueue.get(id);
      while (!stopped && isDue(record, includeFailed) && !blocked.has(record.endpoint)) {
        const key = record.idempotencyKey;
        if (await OfflineQueue.update(id, { status: 'syncing' }, key)) {
          try {
            await replayMutation(record);
            await OfflineQueue.remove(id, key);
            result.synced += 1;
          } catch (error) {
            stopped = await recordFailure(record, error, result, blocked);
          }
        }
        // Sent or refused, the record is done unless it was replaced meanwhile: then its new body goes now.
        const now = await OfflineQueue.get(id);
        record = now && now.idempotencyKey !== key && now.status === 'pending' ? now : undefined;
      }
      if (stopped) break;
    }
    if (result.synced > 0) await invalidateAllQueries();
    return result;
  } finally {
    running = false;
  }
}

/** Writes the outcome of a failed send back to its record; answers whether the replay must stop. */
async function recordFailure(record: QueuedMutation, error: unknown, result: SyncResult, blocked: Set<string>): Promise<boolean> {
  const key = record.idempotencyKey;
  const retryCount = record.retryCount + 1;
  if (error instanceof ValidationError) {
    // A refusal changed nothing on the server, which keeps its answer under the key: the attempt the user
    // asks for later (after fixing the cause) goes with a new key, or it would only get the same refusal.
    const failed = await OfflineQueue.update(record.id, { status: 'failed', retryCount, errorMessage: error.message, idempotencyKey: newUuid() }, key);
    if (failed) {
      result.failed += 1;
      result.errors.push(`${record.meta.description}: ${error.message}`);
    }
    return false;
  }
  if (error instanceof ServerError) {
    if (retryCount >= MAX_SERVER_FAILURES) {
      const message = `Erreur serveur repetee (${error.status})`;
      if (await OfflineQueue.update(record.id, { status: 'failed', retryCount, errorMessage: message }, key)) {
        result.failed += 1;
        result.errors.push(`${record.meta.description}: ${message}`);
      }
    } else {
      await OfflineQueue.update(record.id, { status: 'pending', retryCount }, key);
    }
    blocked.add(record.endpoint);
    return false;
  }
  await OfflineQueue.update(record.id, { status: 'pending', retryCount }, key);
  return true;
}

export function syncedText(count: number): string {
  const s = count > 1 ? 's' : '';
  return `${count} modification${s} synchronisee${s}`;
}

export function failedText(count: number): string {
  return `${count} modification${count > 1 ? 's' : ''} en echec. Verifiez la file d'attente.`;
}

export function reportSyncResult(result: SyncResult): void {
  if (result.synced > 0) toast.success(syncedText(result.synced));
  if (result.failed > 0) toast.error(failedText(result.failed));
}

let installed = false;

/**
 * Installs the replay triggers once for the whole run: requests reach the server again (the system's network
 * is back, or the server answers again after a failure), the window is visible again, and now. When the
 * server is reached again, the reads that failed meanwhile are fetched again too.
 */
export function startQueueReplay(): void {
  if (installed) return;
  installed = true;
  const replay = () =>
    syncQueue()
      .then(reportSyncResult)
      .catch((error) => console.error('Synchronisation impossible', error));
  window.addEventListener(RECONNECTED_EVENT, () => {
    void replay().then(() => refetchFailedQueries());
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible') return;
    if (isOnline()) void replay();
    else void probeServer();
  });
  if (isOnline()) void replay();
}
