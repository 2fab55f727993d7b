import '@testing-library/jest-dom/vitest';
import 'fake-indexeddb/auto';

// jsdom has no randomUUID on older builds; the application relies on it.
if (!globalThis.crypto?.randomUUID) {
  Object.defineProperty(globalThis, 'crypto', { value: (await import('node:crypto')).webcrypto });
}
