import '@testing-library/jest-dom/vitest';
import 'fake-indexeddb/auto';
import { resetReachability } from '@/core/offline/network';

// A request that got no answer marks the server unreachable for the whole module: each test starts afresh.
beforeEach(() => resetReachability());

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
