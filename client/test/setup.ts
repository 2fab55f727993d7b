import '@testing-library/jest-dom/vitest';
import 'fake-indexeddb/auto';
import { configure } from '@testing-library/react';
import { resetReachability } from '@/core/offline/network';

// A request that got no answer marks the server unreachable for the whole module: each test starts afresh.
beforeEach(() => resetReachability());

// findBy… and waitFor wait for a condition; their deadline is only reached when something is wrong,
// so it is generous: the longest screens take about a second on a quiet machine, several on a busy one.
configure({ asyncUtilTimeout: 15_000 });

// jsdom has no randomUUID on older builds; the application relies on it.
if (!globalThis.crypto?.randomUUID) {
  Object.defineProperty(globalThis, 'crypto', { value: (await import('node:crypto')).webcrypto });
}

// Radix measures some controls (check boxes, selects); jsdom has no layout, so the observer does nothing.
if (!('ResizeObserver' in globalThis)) {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
