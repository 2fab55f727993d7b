import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clear as clearDb, createStore } from 'idb-keyval';
import { QueryObserver } from '@tanstack/react-query';
import { fakeServer, json, setOnline, type Reply, type SeenRequest } from '@/test/fakeServer';
import { apiClient } from '@/core/api/ApiClient';
import { QueryCache } from '@/core/cache/queryClient';
import { SessionStore } from '@/core/session/SessionStore';
import { NETWORK_CHANGE_EVENT, RECONNECTED_EVENT, isOnline, probeDelay } from './network';
import { OfflineQueue } from './queue';
import { startQueueReplay } from './sync';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts }));

// The computer keeps its network the whole time (the system's flag never changes): only the server is down.
beforeEach(async () => {
  localStorage.clear();
  await clearDb(createStore('keyval-store', 'keyval'));
  setOnline(true);
  SessionStore.setUser({ token: 'tok', refresh_token: 'r1', roles: ['ROLE_CASHIER'] }, true);
});

afterEach(() => {
  QueryCache.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

/** A server that can be stopped and started again; while stopped, nothing answers. */
function switchableServer(routes: Record<string, Reply>) {
  const state = { up: false };
  const wrapped: Record<string, Reply> = {};
  const all: Record<string, Reply> = { 'GET /api/health': json({ status: 'ok' }), ...routes };
  for (const [key, reply] of Object.entries(all))
    wrapped[key] = (req: SeenRequest) => (!state.up ? new TypeError('Failed to fetch') : typeof reply === 'function' ? reply(req) : reply);
  return { state, server: fakeServer(wrapped) };
}

describe('a server that does not answer while the system reports a network', () => {
  it('counts as offline: writes are queued at once, without trying', async () => {
    const { server } = switchableServer({ 'GET /api/cashier/payments': json({}), 'POST /api/registrations/r1/payments': json({}, 201) });
    const changes = vi.fn();
    window.addEventListener(NETWORK_CHANGE_EVENT, changes);
    await expect(apiClient.get('/api/cashier/payments')).rejects.toMatchObject({ network: true });
    window.removeEventListener(NETWORK_CHANGE_EVENT, changes);
    expect(navigator.onLine).toBe(true);
    expect(isOnline()).toBe(false);
    expect(changes).toHaveBeenCalledTimes(1);
    expect(await apiClient.post('/api/registrations/r1/payments', { amount: 1000, method: 'cash' })).toEqual({});
    expect(server.calls('POST')).toHaveLength(0);
    expect(await OfflineQueue.getCount()).toBe(1);
  });

  it('is probed until it answers; then the queue is replayed and the failed reads are fetched again', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let takings = 0;
    const { state, server } = switchableServer({
      'GET /api/cashier/payments': () => json({ hasAccess: true, items: [], stats: { today: { amount: takings, count: 1 } } }),
      'POST /api/registrations/r1/payments': () => {
        takings = 5000;
        return json({}, 201);
      },
    });
    const queued = await OfflineQueue.enqueue('/api/registrations/r1/payments', 'POST', { amount: 5000, method: 'cash' }, { description: 'Paiement 5 000 FCFA' });
    startQueueReplay();
    const desk = new QueryObserver(QueryCache, { queryKey: ['cashier-payments'], queryFn: () => apiClient.get<{ stats: { today: { amount: number } } }>('/api/cashier/payments') });
    const unsubscribe = desk.subscribe(() => undefined);
    await vi.waitFor(() => expect(desk.getCurrentResult().isError).toBe(true), { timeout: 15_000 });
    expect(isOnline()).toBe(false);
    const reconnected = vi.fn();
    window.addEventListener(RECONNECTED_EVENT, reconnected);

    // Still down at the first probe; up before the second.
    await vi.advanceTimersByTimeAsync(probeDelay(0));
    expect(server.calls('GET /api/health')).toHaveLength(1);
    expect(isOnline()).toBe(false);
    state.up = true;
    await vi.advanceTimersByTimeAsync(probeDelay(1));
    expect(server.calls('GET /api/health')).toHaveLength(2);
    expect(isOnline()).toBe(true);
    expect(reconnected).toHaveBeenCalledTimes(1);
    window.removeEventListener(RECONNECTED_EVENT, reconnected);

    await vi.waitFor(async () => expect(await OfflineQueue.getCount()).toBe(0), { timeout: 15_000 });
    // Tried once at start (server down), then sent when it answered again: the same write, the same key.
    expect(server.calls('POST').map((r) => r.headers.get('X-Idempotency-Key'))).toEqual([queued.idempotencyKey, queued.idempotencyKey]);
    await vi.waitFor(() => expect(desk.getCurrentResult().data?.stats.today.amount).toBe(5000), { timeout: 15_000 });
    expect(toasts.success).toHaveBeenCalledWith('1 modification synchronisee');
    unsubscribe();
  });
});
