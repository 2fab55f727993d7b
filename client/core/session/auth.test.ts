import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clear as clearDb, createStore } from 'idb-keyval';
import { fakeServer, json, makeToken, setOnline } from '@/test/fakeServer';
import { QueryCache } from '@/core/cache/queryClient';
import { OfflineQueue } from '@/core/offline/queue';
import { SessionStore } from './SessionStore';
import { login, logout } from './auth';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts }));

beforeEach(async () => {
  localStorage.clear();
  sessionStorage.clear();
  await clearDb(createStore('keyval-store', 'keyval'));
  SessionStore.init();
  setOnline(true);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('login', () => {
  it('takes the roles and names from the token when the answer has none, empties the cache and records the owner', async () => {
    QueryCache.setQueryData(['payments', 1], { items: [1] });
    const token = makeToken({ roles: ['ROLE_CASHIER'], firstname: 'Awa', lastname: 'Koné', email: 'caissier@lauriers.test' });
    const server = fakeServer({ 'POST /api/login': json({ token, refresh_token: 'r' }) });
    const answer = await login('1000000010', 'Norbela-demo-2026', false);
    expect(answer.roles).toEqual(['ROLE_CASHIER']);
    const req = server.seen[0];
    expect(req.headers.get('Content-Type')).toBe('application/json');
    expect(req.headers.get('Accept')).toBe('application/json');
    expect(req.headers.get('X-Idempotency-Key')).toBeNull();
    expect(JSON.parse(req.body!)).toEqual({ username: '1000000010', password: 'Norbela-demo-2026' });
    expect(QueryCache.getQueryData(['payments', 1])).toBeUndefined();
    expect(await OfflineQueue.getOwner()).toBe('caissier@lauriers.test');
    expect(SessionStore.getState().session).toMatchObject({ roles: ['ROLE_CASHIER'], firstname: 'Awa', email: 'caissier@lauriers.test' });
    expect(sessionStorage.getItem('jwt_token')).toBe(token);
  });

  it('gives an empty role list when neither answer nor token has roles', async () => {
    fakeServer({ 'POST /api/login': json({ token: makeToken({}) }) });
    expect((await login('x@y.test', 'secret1', true)).roles).toEqual([]);
  });

  it('never queues a sign-in made offline', async () => {
    setOnline(false);
    fakeServer({ 'POST /api/login': new TypeError('Failed to fetch') });
    await expect(login('x@y.test', 'secret1')).rejects.toMatchObject({ status: 500 });
    expect(await OfflineQueue.getCount()).toBe(0);
  });
});

describe('logout', () => {
  it('forgets the session, keeps the queue and revokes the refresh token without waiting', async () => {
    SessionStore.setUser({ token: 't', refresh_token: 'r-1', roles: [] }, true);
    await OfflineQueue.enqueue('/api/x', 'POST', {}, { description: 'x' });
    let answered = false;
    const server = fakeServer({ 'POST /api/logout': () => new Promise<Response>(() => undefined) });
    await logout().then(() => (answered = true));
    expect(answered).toBe(true);
    expect(SessionStore.getState().status).toBe('Guest');
    expect(JSON.parse(server.calls('POST /api/logout')[0].body!)).toEqual({ refresh_token: 'r-1' });
    expect(await OfflineQueue.getCount()).toBe(1);
  });

  it('skips the revocation offline', async () => {
    SessionStore.setUser({ token: 't', refresh_token: 'r-1', roles: [] }, true);
    setOnline(false);
    const server = fakeServer({});
    await logout();
    expect(server.seen).toHaveLength(0);
  });
});
