// Measures how long the start-up restore of a saved cache of 500 queries takes in the browser:
// the same persister, options and query client as the application.
import { persistQueryClientRestore, persistQueryClientSave } from '@tanstack/react-query-persist-client';
import { createIdbPersister, createQueryClient, persistOptions } from '@/core/cache';

const QUERIES = 500;
const RUNS = 9;

function sampleRecord(i: number) {
  return {
    items: Array.from({ length: 10 }, (_, j) => ({
      id: i * 100 + j,
      firstname: 'Awa',
      lastname: `Koné ${j}`,
      amount: 25000 + j,
      paymentDate: '2026-01-05',
      classroom: { id: j, name: '6e A' },
    })),
    view: { currentPage: 1, totalPages: 3, totalItems: 30 },
  };
}

async function run() {
  const source = createQueryClient();
  for (let i = 0; i < QUERIES; i++) source.setQueryData(['bench-list', i % 7, { page: i }], sampleRecord(i));
  const persister = createIdbPersister(0);
  await persistQueryClientSave({ ...persistOptions, persister, queryClient: source });
  await persister.flush();

  const times: number[] = [];
  let restored = 0;
  for (let r = 0; r < RUNS; r++) {
    const target = createQueryClient();
    const start = performance.now();
    await persistQueryClientRestore({ ...persistOptions, persister: createIdbPersister(0), queryClient: target });
    times.push(performance.now() - start);
    restored = target.getQueryCache().getAll().length;
  }
  times.sort((a, b) => a - b);
  return { queries: restored, runs: RUNS, medianMs: times[Math.floor(RUNS / 2)], minMs: times[0], maxMs: times[RUNS - 1] };
}

(window as unknown as { benchResult: Promise<unknown> }).benchResult = run();
