import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clear as clearDb, createStore } from 'idb-keyval';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { QueryObserver } from '@tanstack/react-query';
import { SessionStore } from '@/core/session/SessionStore';
import { QueryCache } from '@/core/cache/queryClient';
import { OfflineQueue, QUEUE_CHANGE_EVENT, type QueuedMutation } from './queue';
import { syncQueue, syncedText, failedText } from './sync';
import { checkQueueOwner, otherAccountDeletedText, renameQueueOwner } from './owner';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts }));

beforeEach(async () => {
  localStorage.clear();
  sessionStorage.clear();
  await clearDb(createStore('keyval-store', 'keyval'));
  setOnline(true);
  SessionStore.setUser({ token: 'tok', refresh_token: 'r1', roles: [] }, true);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

async function queueThree(endpoint = '/api/payments') {
  const a = await OfflineQueue.enqueue(endpoint, 'POST', { n: 1 }, { description: 'Creation - un' });
  await new Promise((r) => setTimeout(r, 2));
  const b = await OfflineQueue.enqueue(endpoint, 'POST', { n: 2 }, { description: 'Creation - deux' });
  await new Promise((r) => setTimeout(r, 2));
  const c = await OfflineQueue.enqueue(endpoint, 'POST', { n: 3 }, { description: 'Creation - trois' });
  return [a, b, c];
}

describe('syncQueue', () => {
  it('sends writes oldest first with their idempotency keys, then empties the queue', async () => {
    const records = await queueThree();
    const server = fakeServer({ 'POST /api/payments': json({ id: 1 }, 201) });
    expect(await syncQueue()).toEqual({ synced: 3, failed: 0, errors: [] });
    expect(server.seen.map((r) => JSON.parse(r.body!).n)).toEqual([1, 2, 3]);
    expect(server.seen.map((r) => r.headers.get('X-Idempotency-Key'))).toEqual(records.map((r) => r.idempotencyKey));
    expect(server.seen[0].headers.get('Authorization')).toBe('Bearer tok');
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('blocks an address after a temporary failure so later writes keep their order', async () => {
    await queueThree();
    const other = await OfflineQueue.enqueue('/api/students/1', 'DELETE', undefined, { description: 'Suppression - students/1' });
    const server = fakeServer({ 'POST /api/payments': json({ message: 'Indisponible' }, 503), 'DELETE /api/students/1': json({}) });
    expect(await syncQueue()).toEqual({ synced: 1, failed: 0, errors: [] });
    expect(server.calls('POST /api/payments')).toHaveLength(1);
    expect(server.calls('DELETE /api/students/1')[0].body).toBeUndefined();
    const left = await OfflineQueue.getAll();
    expect(left.map((r) => [r.status, r.retryCount])).toEqual([
      ['pending', 1],
      ['pending', 0],
      ['pending', 0],
    ]);
    expect(left.some((r) => r.id === other.id)).toBe(false);
  });

  it('marks a refused write failed with the server text and still sends the later ones', async () => {
    await queueThree();
    const server = fakeServer({ 'POST /api/payments': [json({ message: 'Montant supérieur au reste' }, 422), json({}, 201)] });
    const result = await syncQueue();
    expect(result).toEqual({ synced: 2, failed: 1, errors: ['Creation - un: Montant supérieur au reste'] });
    expect(server.seen).toHaveLength(3);
    const [failed] = await OfflineQueue.getAll();
    expect(failed).toMatchObject({ status: 'failed', retryCount: 1, errorMessage: 'Montant supérieur au reste' });
  });

  it('gives up after the fifth server failure in a row', async () => {
    await OfflineQueue.enqueue('/api/x', 'PUT', { a: 1 }, { description: 'Modification - x' });
    fakeServer({ 'PUT /api/x': json({ message: 'Panne' }, 500) });
    for (let i = 0; i < 4; i++) expect((await syncQueue()).failed).toBe(0);
    expect(await syncQueue()).toEqual({ synced: 0, failed: 1, errors: ['Modification - x: Erreur serveur repetee (500)'] });
    const [record] = await OfflineQueue.getAll();
    expect(record).toMatchObject({ status: 'failed', retryCount: 5, errorMessage: 'Erreur serveur repetee (500)' });
    expect(await syncQueue()).toEqual({ synced: 0, failed: 0, errors: [] });
  });

  it('stops the replay at a network failure', async () => {
    await queueThree();
    const server = fakeServer({ 'POST /api/payments': new TypeError('Failed to fetch') });
    expect(await syncQueue()).toEqual({ synced: 0, failed: 0, errors: [] });
    expect(server.seen).toHaveLength(1);
    expect((await OfflineQueue.getAll()).map((r) => r.retryCount)).toEqual([1, 0, 0]);
  });

  it.each([
    ['a successful renewal sends it again once', json({ token: 'tok2' }), 1, 0],
    ['a failed renewal counts as a temporary failure', json({ message: 'expiré' }, 401), 0, 1],
  ])('401: %s', async (_name, refreshAnswer, synced, pending) => {
    await OfflineQueue.enqueue('/api/x', 'POST', { a: 1 }, { description: 'Creation - x' });
    const server = fakeServer({
      'POST /api/x': (req) => (req.headers.get('Authorization') === 'Bearer tok2' ? json({}) : json({ message: 'expiré' }, 401)),
      'POST /api/token/refresh': refreshAnswer,
    });
    const result = await syncQueue();
    expect(result.synced).toBe(synced);
    expect(server.calls('POST /api/token/refresh')).toHaveLength(1);
    expect((await OfflineQueue.getAll()).filter((r) => r.status === 'pending')).toHaveLength(pending);
  });

  it('does nothing offline or without a token', async () => {
    await queueThree();
    const server = fakeServer({});
    setOnline(false);
    expect(await syncQueue()).toEqual({ synced: 0, failed: 0, errors: [] });
    setOnline(true);
    SessionStore.setUser(null);
    expect(await syncQueue()).toEqual({ synced: 0, failed: 0, errors: [] });
    expect(server.seen).toHaveLength(0);
  });

  it('resets a record left syncing by an interrupted replay', async () => {
    const [a] = await queueThree();
    await OfflineQueue.update(a.id, { status: 'syncing' });
    fakeServer({ 'POST /api/payments': json({}) });
    expect((await syncQueue()).synced).toBe(3);
  });
});

describe('syncQueue against changes made while it runs', () => {
  const bodies = (server: ReturnType<typeof fakeServer>) => server.seen.map((r) => JSON.parse(r.body!).n);

  it.each([
    ['"Supprimer" on a later row', (later: QueuedMutation[]) => OfflineQueue.remove(later[0].id), [1, 3]],
    ['"Tout supprimer"', () => OfflineQueue.clear(), [1]],
    ['another account signing in', () => checkQueueOwner('autre@lauriers.test'), [1]],
  ])('a record deleted by %s is neither sent nor counted', async (_name, deleteDuring, sent) => {
    await checkQueueOwner('caissier@lauriers.test');
    const [first, ...later] = await queueThree();
    const server = fakeServer({
      'POST /api/payments': async (req) => {
        if (req.headers.get('X-Idempotency-Key') === first.idempotencyKey) await deleteDuring(later);
        return json({}, 201);
      },
    });
    const result = await syncQueue();
    expect(bodies(server)).toEqual(sent);
    expect(result.synced).toBe(sent.length);
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('a record replaced while it is on the way keeps its new body, which is sent next with its new key', async () => {
    const first = await OfflineQueue.upsert('session-9', { endpoint: '/api/sessions/sync', method: 'POST', body: { n: 1 }, meta: { description: 'Séance' } });
    let second: QueuedMutation | undefined;
    const server = fakeServer({
      'POST /api/sessions/sync': async (req) => {
        if (JSON.parse(req.body!).n === 1)
          second = await OfflineQueue.upsert('session-9', { endpoint: '/api/sessions/sync', method: 'POST', body: { n: 2 }, meta: { description: 'Séance' } });
        return json({});
      },
    });
    expect((await syncQueue()).synced).toBe(2);
    expect(bodies(server)).toEqual([1, 2]);
    expect(server.seen.map((r) => r.headers.get('X-Idempotency-Key'))).toEqual([first.idempotencyKey, second!.idempotencyKey]);
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('a record replaced while its old body is refused stays pending with the new body, and is sent', async () => {
    await OfflineQueue.upsert('session-9', { endpoint: '/api/sessions/sync', method: 'POST', body: { n: 1 }, meta: { description: 'Séance' } });
    const server = fakeServer({
      'POST /api/sessions/sync': async (req) => {
        if (JSON.parse(req.body!).n === 2) return json({});
        await OfflineQueue.upsert('session-9', { endpoint: '/api/sessions/sync', method: 'POST', body: { n: 2 }, meta: { description: 'Séance' } });
        return json({ message: 'Séance close' }, 409);
      },
    });
    expect(await syncQueue()).toEqual({ synced: 1, failed: 0, errors: [] });
    expect(bodies(server)).toEqual([1, 2]);
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('a refused write is sent again with a new key once the user retries, so the server runs it afresh', async () => {
    // The server keeps every final answer, refusals included, under its key.
    const answered = new Map<string, Response>();
    let accountingEnabled = false;
    const server = fakeServer({
      'POST /api/payments': (req) => {
        const key = req.headers.get('X-Idempotency-Key')!;
        if (!answered.has(key)) answered.set(key, accountingEnabled ? json({ id: 1 }, 201) : json({ message: 'Suivi comptable désactivé' }, 422));
        return answered.get(key)!.clone();
      },
    });
    const queued = await OfflineQueue.enqueue('/api/payments', 'POST', { n: 1 }, { description: 'Creation - payments' });
    expect((await syncQueue()).failed).toBe(1);
    const [refused] = await OfflineQueue.getAll();
    expect(refused).toMatchObject({ status: 'failed', errorMessage: 'Suivi comptable désactivé' });
    expect(refused.idempotencyKey).not.toBe(queued.idempotencyKey);

    accountingEnabled = true;
    expect(await syncQueue(true)).toEqual({ synced: 1, failed: 0, errors: [] });
    expect(server.seen.map((r) => r.headers.get('X-Idempotency-Key'))).toEqual([queued.idempotencyKey, refused.idempotencyKey]);
  });

  it('a write that met a temporary failure keeps its key: the server may have run it', async () => {
    const queued = await OfflineQueue.enqueue('/api/payments', 'POST', { n: 1 }, { description: 'Creation - payments' });
    fakeServer({ 'POST /api/payments': json({ message: 'Passerelle' }, 504) });
    for (let i = 0; i < 5; i++) await syncQueue();
    expect(await OfflineQueue.getAll()).toEqual([expect.objectContaining({ status: 'failed', idempotencyKey: queued.idempotencyKey })]);
  });
});

describe('queue order', () => {
  it('writes queued in the same millisecond are replayed in the order they were queued', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_767_000_000_000);
    for (let n = 1; n <= 8; n++) await OfflineQueue.enqueue('/api/payments', 'POST', { n }, { description: `Creation - ${n}` });
    await OfflineQueue.upsert('session-9', { endpoint: '/api/payments', method: 'POST', body: { n: 9 }, meta: { description: 'Séance' } });
    await OfflineQueue.enqueue('/api/payments', 'POST', { n: 10 }, { description: 'Creation - 10' });
    // Replacing a record keeps its place.
    await OfflineQueue.upsert('session-9', { endpoint: '/api/payments', method: 'POST', body: { n: 9 }, meta: { description: 'Séance' } });
    const server = fakeServer({ 'POST /api/payments': json({}, 201) });
    expect((await syncQueue()).synced).toBe(10);
    expect(server.seen.map((r) => JSON.parse(r.body!).n)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
  });
});

describe('cached answers after a replay', () => {
  afterEach(() => QueryCache.clear());

  it.each([
    ['a replay that sent a write refreshes what is shown and marks the rest stale', json({}, 201), 2, true],
    ['a replay that sent nothing leaves them', json({ message: 'Refus' }, 422), 1, false],
  ])('%s', async (_name, answer, loads, stale) => {
    const load = vi.fn(async () => ({ items: [] }));
    const shown = new QueryObserver(QueryCache, { queryKey: ['cashier-payments', 's1'], queryFn: load });
    const unsubscribe = shown.subscribe(() => undefined);
    await vi.waitFor(() => expect(shown.getCurrentResult().isSuccess).toBe(true));
    QueryCache.setQueryData(['academic-years'], []);
    await OfflineQueue.enqueue('/api/payments', 'POST', { n: 1 }, { description: 'Creation - payments' });
    fakeServer({ 'POST /api/payments': answer });
    await syncQueue();
    await vi.waitFor(() => expect(shown.getCurrentResult().isFetching).toBe(false));
    expect(load).toHaveBeenCalledTimes(loads);
    expect(QueryCache.getQueryState(['academic-years'])?.isInvalidated).toBe(stale);
    unsubscribe();
  });
});

describe('queue records', () => {
  it('upsert twice keeps one record with the first timestamp and a new key', async () => {
    const first = await OfflineQueue.upsert('session-9', { endpoint: '/api/class-sessions/9', method: 'PATCH', body: { a: 1 }, meta: { description: 'Séance' } });
    await new Promise((r) => setTimeout(r, 3));
    const second = await OfflineQueue.upsert('session-9', { endpoint: '/api/class-sessions/9', method: 'PATCH', body: { a: 2 }, meta: { description: 'Séance' } });
    const all = await OfflineQueue.getAll();
    expect(all).toHaveLength(1);
    expect(all[0].timestamp).toBe(first.timestamp);
    expect(all[0].body).toEqual({ a: 2 });
    expect(second.idempotencyKey).not.toBe(first.idempotencyKey);
  });

  it('announces every change with the window event and never counts the owner record', async () => {
    const heard = vi.fn();
    window.addEventListener(QUEUE_CHANGE_EVENT, heard);
    await OfflineQueue.setOwner('a@b.test');
    const r = await OfflineQueue.enqueue('/api/x', 'POST', undefined, { description: 'x' });
    await OfflineQueue.update(r.id, { status: 'failed' });
    await OfflineQueue.update('absent', { status: 'failed' });
    await OfflineQueue.remove(r.id);
    await OfflineQueue.clear();
    window.removeEventListener(QUEUE_CHANGE_EVENT, heard);
    expect(heard).toHaveBeenCalledTimes(4);
    expect(await OfflineQueue.getCount()).toBe(0);
    expect(await OfflineQueue.getOwner()).toBe('a@b.test');
  });
});

describe('queue owner', () => {
  it('deletes another account’s writes and says how many; the same account keeps them', async () => {
    await checkQueueOwner('caissier@lauriers.test');
    await queueThree();
    await checkQueueOwner('caissier@lauriers.test');
    expect(await OfflineQueue.getCount()).toBe(3);
    await checkQueueOwner('directeur@lauriers.test');
    expect(await OfflineQueue.getCount()).toBe(0);
    expect(toasts.error).toHaveBeenCalledWith("3 modifications hors-ligne d'un autre compte ont ete supprimees.", { duration: 6000 });
    expect(await OfflineQueue.getOwner()).toBe('directeur@lauriers.test');
  });

  it('still clears after "Tout supprimer" when another account signs in next', async () => {
    await checkQueueOwner('a@x.test');
    await OfflineQueue.clear();
    await OfflineQueue.enqueue('/api/x', 'POST', {}, { description: 'x' });
    await checkQueueOwner('b@x.test');
    expect(await OfflineQueue.getCount()).toBe(0);
    expect(toasts.error).toHaveBeenCalledWith("1 modification hors-ligne d'un autre compte a ete supprimee.", { duration: 6000 });
  });

  it('follows the user’s own e-mail change', async () => {
    await checkQueueOwner('old@x.test');
    await OfflineQueue.enqueue('/api/x', 'POST', {}, { description: 'x' });
    await renameQueueOwner('old@x.test', 'new@x.test');
    await checkQueueOwner('new@x.test');
    expect(await OfflineQueue.getCount()).toBe(1);
  });

  it.each([
    [1, '1 modification synchronisee', "1 modification en echec. Verifiez la file d'attente.", "1 modification hors-ligne d'un autre compte a ete supprimee."],
    [2, '2 modifications synchronisees', "2 modifications en echec. Verifiez la file d'attente.", "2 modifications hors-ligne d'un autre compte ont ete supprimees."],
  ])('texts for %i', (n, synced, failed, deleted) => {
    expect(syncedText(n)).toBe(synced);
    expect(failedText(n)).toBe(failed);
    expect(otherAccountDeletedText(n)).toBe(deleted);
  });
});
