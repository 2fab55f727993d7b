/** Persistent key of this installation's device token (QR display screens). */
export const DEVICE_TOKEN_KEY = 'norbela_device_token';

const TOKEN_SHAPE = /^[0-9a-f]{64}$/;

function drawToken(): string {
  const bytes = new Uint8Array(32);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * This installation's device token: 32 random bytes as 64 lower-case hexadecimal characters, kept in
 * persistent storage. A missing or malformed value is replaced by a new one (so the screen becomes a new
 * device for the server); without usable storage there is no token.
 */
export function deviceToken(storage: Storage | null = safeLocalStorage()): string | null {
  if (!storage) return null;
  try {
    const stored = storage.getItem(DEVICE_TOKEN_KEY);
    if (stored && TOKEN_SHAPE.test(stored)) return stored;
    const token = drawToken();
    storage.setItem(DEVICE_TOKEN_KEY, token);
    return storage.getItem(DEVICE_TOKEN_KEY) === token ? token : null;
  } catch {
    return null;
  }
}

function safeLocalStorage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The header that names this screen to the server, when it has a token. */
export function deviceHeaders(): Record<string, string> {
  const token = deviceToken();
  return token ? { 'X-Device-Token': token } : {};
}
