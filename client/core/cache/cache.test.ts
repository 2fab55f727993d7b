import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clear as clearDb, createStore, get, set } from 'idb-keyval';
import { QueryObserver } from '@tanstack/react-query';
import { persistQueryClientRestore, persistQueryClientSave } from '@tanstack/react-query-persist-client';
import { setOnline } from '@/test/fakeServer';
import { createQueryClient, retryDelay, shouldRetryRead } from './queryClient';
import { CACHE_BUSTER, PERSIST_KEY, cachePersister, createIdbPersister, persistOptions, saveCacheWhenPageHides } from './persister';

const db = createStore('keyval-store', 'keyval');

beforeEach(async () => {
  await clearDb(db);
});
afterEach(() => vi.restoreAllMocks());

async function saveWith(buster: string, timestamp: number) {
  const source = createQueryClient();
  source.setQueryData(['academic-years', 1], [{ id: 1 }]);
  const persister = createIdbPersister(0);
  await persistQueryClientSave({ ...persistOptions, persister, queryClient: source, buster });
  await persister.flush();
  const saved = await get(PERSIST_KEY, db);
  await set(PERSIST_KEY, { ...saved, timestamp }, db);
}

describe('saved cache', () => {
  it.each([
    ['the same version, recent', CACHE_BUSTER, 60_000, true],
    ['another version', '0.1.9', 60_000, false],
    ['older than a day', CACHE_BUSTER, 25 * 3600 * 1000, false],
  ])('%s', async (_name, buster, age, kept) => {
    await saveWith(buster, Date.now() - age);
    const target = createQueryClient();
    await persistQueryClientRestore({ ...persistOptions, persister: createIdbPersister(0), queryClient: target });
    expect(target.getQueryData(['academic-years', 1])).toEqual(kept ? [{ id: 1 }] : undefined);
    expect(await get(PERSIST_KEY, db)).toEqual(kept ? expect.anything() : undefined);
  });

  it('leaves out provider settings, failed queries and queries marked not persisted', async () => {
    const source = createQueryClient();
    source.setQueryData(['school-payment-providers', 1], { secret: 'x' });
    source.setQueryData(['payments', 1], { items: [] });
    source.setQueryDefaults(['receipt-lookup'], { meta: { persist: false } });
    source.setQueryData(['receipt-lookup', 1], { a: 1 });
    const persister = createIdbPersister(0);
    await persistQueryClientSave({ ...persistOptions, persister, queryClient: source });
    await persister.flush();
    const saved = await get<{ clientState: { queries: { queryKey: unknown[] }[] } }>(PERSIST_KEY, db);
    expect(saved!.clientState.queries.map((q) => q.queryKey[0])).toEqual(['payments']);
  });

  it('keeps an answer whose later read failed, and brings it back as an answer', async () => {
    const source = createQueryClient();
    source.setQueryData(['cashier-payments', 1], { items: [{ id: 7 }] });
    await source
      .fetchQuery({ queryKey: ['cashier-payments', 1], queryFn: () => Promise.reject(new Error('Failed to fetch')), staleTime: 0, retry: false })
      .catch(() => undefined);
    expect(source.getQueryState(['cashier-payments', 1])?.status).toBe('error');
    const persister = createIdbPersister(0);
    await persistQueryClientSave({ ...persistOptions, persister, queryClient: source });
    await persister.flush();
    const target = createQueryClient();
    await persistQueryClientRestore({ ...persistOptions, persister: createIdbPersister(0), queryClient: target });
    expect(target.getQueryData(['cashier-payments', 1])).toEqual({ items: [{ id: 7 }] });
    expect(target.getQueryState(['cashier-payments', 1])).toMatchObject({ status: 'success', error: null });
  });

  it('groups saves: many changes in a burst make one write, of the last state', async () => {
    const writes = vi.spyOn(IDBObjectStore.prototype, 'put');
    const persister = createIdbPersister(50);
    const client = { buster: CACHE_BUSTER, timestamp: 1, clientState: { queries: [], mutations: [] } };
    for (let i = 0; i < 20; i++) persister.persistClient({ ...client, timestamp: i });
    await vi.waitFor(async () => expect((await get<{ timestamp: number }>(PERSIST_KEY, db))?.timestamp).toBe(19));
    expect(writes.mock.calls.filter(([, key]) => key === PERSIST_KEY)).toHaveLength(1);
  });

  it('is tied to the version of the application being built', async () => {
    vi.resetModules();
    vi.doMock('@/package.json', () => ({ version: '7.3.1' }));
    try {
      expect((await import('./persister')).CACHE_BUSTER).toBe('7.3.1');
    } finally {
      vi.doUnmock('@/package.json');
    }
  });

  it('writes a pending save at once when the page is left, before its grouping delay', async () => {
    // The grouping delay never ends in this test (its timer is stopped), so the save can only come from
    // leaving the page, however slow the machine. The local database does not use these timers.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      saveCacheWhenPageHides();
      cachePersister.persistClient({ buster: CACHE_BUSTER, timestamp: 7, clientState: { queries: [], mutations: [] } });
      const saved = async () => (await get<{ timestamp: number }>(PERSIST_KEY, db))?.timestamp;
      expect(await saved()).toBeUndefined();
      window.dispatchEvent(new Event('pagehide'));
      const deadline = Date.now() + 15_000;
      while ((await saved()) !== 7 && Date.now() < deadline) await new Promise((r) => setImmediate(r));
      expect(await saved()).toBe(7);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('read retries', () => {
  it('retries up to three times only while online, waiting 1, 2, 4 s', () => {
    setOnline(true);
    expect([0, 1, 2, 3].map((n) => shouldRetryRead(n))).toEqual([true, true, true, false]);
    setOnline(false);
    expect(shouldRetryRead(0)).toBe(false);
    expect([0, 1, 2, 10].map(retryDelay)).toEqual([1000, 2000, 4000, 30000]);
  });

  it('never considers the dashboards fresh', () => {
    const client = createQueryClient();
    client.setQueryData(['director-dashboard', 1], {});
    client.setQueryData(['academic-years', 1], {});
    const stale = (key: unknown[]) => new QueryObserver(client, { queryKey: key }).getCurrentResult().isStale;
    expect(stale(['director-dashboard', 1])).toBe(true);
    expect(stale(['academic-years', 1])).toBe(false);
  });
});
