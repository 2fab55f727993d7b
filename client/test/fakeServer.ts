import { vi } from 'vitest';

export interface SeenRequest {
  method: string;
  url: string;
  headers: Headers;
  body: string | undefined;
}

export type Reply = Response | Error | ((req: SeenRequest) => Response | Error | Promise<Response | Error>);

export function json(body: unknown, status = 200, contentType = 'application/json'): Response {
  return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status, headers: { 'Content-Type': contentType } });
}

/**
 * Replaces `fetch` with a script of answers, matched in order by "METHOD path" prefix. A request that no
 * rule answers fails the test.
 */
export function fakeServer(routes: Record<string, Reply | Reply[]>) {
  const seen: SeenRequest[] = [];
  const queues = new Map(Object.entries(routes).map(([k, v]) => [k, Array.isArray(v) ? [...v] : [v]]));
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    const req: SeenRequest = {
      method: init?.method ?? 'GET',
      url,
      headers: new Headers(init?.headers),
      body: typeof init?.body === 'string' ? init.body : init?.body === undefined ? undefined : '[form]',
    };
    seen.push(req);
    const path = new URL(url, 'http://server.test').pathname;
    const key = [...queues.keys()].find((k) => `${req.method} ${path}` === k || `${req.method} ${path}`.startsWith(k));
    if (!key) throw new Error(`Requête inattendue ${req.method} ${path}`);
    const queue = queues.get(key)!;
    const reply = queue.length > 1 ? queue.shift()! : queue[0];
    const out = typeof reply === 'function' ? await reply(req) : reply;
    if (out instanceof Error) throw out;
    return out.clone();
  });
  vi.stubGlobal('fetch', fetchMock);
  return {
    seen,
    calls: (prefix: string) => seen.filter((r) => `${r.method} ${new URL(r.url, 'http://server.test').pathname}`.startsWith(prefix)),
  };
}

export function setOnline(online: boolean) {
  vi.spyOn(window.navigator, 'onLine', 'get').mockReturnValue(online);
}

/** A token whose payload holds the given claims (no signature check on the client). */
export function makeToken(claims: Record<string, unknown>): string {
  const bytes = new TextEncoder().encode(JSON.stringify(claims));
  const b64 = btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `eyJhbGciOiJIUzI1NiJ9.${b64}.signature`;
}
