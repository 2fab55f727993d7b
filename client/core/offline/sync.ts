import { resolveUrl } from '@/core/api/baseUrl';
import { refreshAccessToken } from '@/core/api/refresh';
import { invalidateAllQueries } from '@/core/cache/clear';
import { readAccessToken } from '@/core/session/SessionStore';
import { toast } from '@/shared/toast';
import { isOnline } from './network';
import { OfflineQueue, type QueuedMutation } from './queue';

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
  const res = await fetch(resolveUrl(record.endpoint), {
    method: record.method,
    headers,
    body: hasBody ? JSON.stringify(record.body) : undefined,
  });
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

/** Replays the queue oldest first; see the rules on blocked addresses and repeated server failures. */
export async function syncQueue(includeFailed = false): Promise<SyncResult> {
  const result: SyncResult = { synced: 0, failed: 0, errors: [] };
  if (running || !isOnline() || !readAccessToken()) return result;
  running = true;
  try {
    const records = await OfflineQueue.getPending(includeFailed);
    if (records.length === 0) return result;
    for (const r of records) {
      if (r.status === 'syncing') await OfflineQueue.update(r.id, { status: 'pending' });
    }
    const blocked = new Set<string>();
    for (const record of records) {
      if (blocked.has(record.endpoint)) continue;
      await OfflineQueue.update(record.id, { status: 'syncing' });
      try {
        await replayMutation(record);
        await OfflineQueue.remove(record.id);
        result.synced += 1;
      } catch (error) {
        const retryCount = record.retryCount + 1;
        if (error instanceof ValidationError) {
          await OfflineQueue.update(record.id, { status: 'failed', retryCount, errorMessage: error.message });
          result.failed += 1;
          result.errors.push(`${record.meta.description}: ${error.message}`);
        } else if (error instanceof ServerError) {
          if (retryCount >= MAX_SERVER_FAILURES) {
            const message = `Erreur serveur repetee (${error.status})`;
            await OfflineQueue.update(record.id, { status: 'failed', retryCount, errorMessage: message });
            result.failed += 1;
            result.errors.push(`${record.meta.description}: ${message}`);
          } else {
            await OfflineQueue.update(record.id, { status: 'pending', retryCount });
          }
          blocked.add(record.endpoint);
        } else {
          await OfflineQueue.update(record.id, { status: 'pending', retryCount });
          break;
        }
      }
    }
    if (result.synced > 0) await invalidateAllQueries();
    return result;
  } finally {
    running = false;
  }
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

/** Installs the replay triggers once for the whole run: network back, window visible again, and now. */
export function startQueueReplay(): void {
  if (installed) return;
  installed = true;
  const replay = () => {
    void syncQueue()
      .then(reportSyncResult)
      .catch((error) => console.error('Synchronisation impossible', error));
  };
  window.addEventListener('online', replay);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && isOnline()) replay();
  });
  if (isOnline()) replay();
}
