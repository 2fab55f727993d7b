declare global {
  interface Window {
    /** Set by the desktop host before the page's scripts run. */
    __NORBELA_API_BASE__?: string;
  }
}

function trimSlash(url: string): string {
  return url.replace(/\/+$/, '');
}

/**
 * The server's base URL: the host's injected value, else the build setting, else the page's own origin
 * when the page is served over http(s) by the server itself.
 */
export function apiBaseUrl(): string {
  const injected = typeof window !== 'undefined' ? window.__NORBELA_API_BASE__ : undefined;
  if (injected) return trimSlash(injected);
  const built = import.meta.env.VITE_API_BASE_URL as string | undefined;
  if (built) return trimSlash(built);
  if (typeof location !== 'undefined' && /^https?:$/.test(location.protocol)) return location.origin;
  return '';
}

/** An absolute address is used as given; any other path is appended to the base URL. */
export function resolveUrl(path: string): string {
  return path.startsWith('http') ? path : `${apiBaseUrl()}${path}`;
}

/** The server address of an uploaded file (`/uploads/…`). */
export function uploadUrl(storedName: string): string {
  if (storedName.startsWith('http')) return storedName;
  const name = storedName.replace(/^\/+/, '').replace(/^uploads\//, '');
  return `${apiBaseUrl()}/uploads/${name}`;
}
