import { toast } from '@/shared/toast';
import { SessionStore, readAccessToken } from '@/core/session/SessionStore';
import { clearQueryCache } from '@/core/cache/clear';
import { OfflineQueue, newUuid, type QueuedMethod } from '@/core/offline/queue';
import { isOnline, reportAnswer, reportNoAnswer } from '@/core/offline/network';
import { ApiError, NO_ANSWER_TEXT, messageFromBody } from './ApiError';
import { resolveUrl } from './baseUrl';
import { describeWrite } from './description';
import { refreshAccessToken } from './refresh';

export interface RequestOptions {
  /** A record sent as JSON (POST, PUT, PATCH), or a multipart form sent as is. */
  data?: unknown;
  /** `Content-Type`; default `application/ld+json`; empty sends none; never set for a form. */
  contentType?: string;
  /** `Accept`; default `application/ld+json`. */
  accept?: string;
  /** Replaces the whole `Authorization` header. */
  authorization?: string;
  apiKey?: string;
  contentLength?: string | number;
  /** The line under which the write is listed if it is queued offline. */
  offlineDescription?: string;
  /** True: the write is never queued. */
  skipOfflineQueue?: boolean;
  /** Extra headers, applied last. */
  headers?: Record<string, string>;
  signal?: AbortSignal;
}

export type HttpMethod = 'GET' | QueuedMethod;

const LD_JSON = 'application/ld+json';
const INBOX = '📥';

export const OFFLINE_QUEUED_TEXT = 'Modification enregistree hors-ligne';
export const CONNECTION_LOST_QUEUED_TEXT = 'Connexion perdue. Modification enregistree hors-ligne.';
export const OFFLINE_FILE_TEXT = 'Envoi de fichier impossible hors-ligne. Reessayez une fois la connexion retablie.';
export const CONNECTION_LOST_FILE_TEXT = "Connexion perdue pendant l'envoi du fichier. Reessayez une fois la connexion retablie.";

/** Paths whose 401 means a refused sign-in or renewal, not an expired session. */
const AUTH_PATHS = ['/api/login', '/api/token/refresh'];
/** Sign-in and password calls are not data writes: they carry no idempotency key, so no token answer is kept by the server. */
const KEYLESS_PATHS = ['/api/login', '/api/token/refresh', '/api/logout', '/api/password/'];

/** Raised by `fetch` itself: no HTTP answer at all. */
class NoAnswer extends Error {}

function isForm(data: unknown): data is FormData {
  return typeof FormData !== 'undefined' && data instanceof FormData;
}

function isWrite(method: HttpMethod): method is QueuedMethod {
  return method !== 'GET';
}

let onSessionEnded: () => void = () => window.location.reload();

/** Replaces what happens after an incurable 401 has cleared the session (default: reload the interface). */
export function setSessionEndedHandler(handler: () => void): void {
  onSessionEnded = handler;
}

/** Forgets the session and the saved cache, then reloads the interface. */
function endSession(): void {
  SessionStore.clear();
  void clearQueryCache()
    .catch(() => undefined)
    .finally(() => onSessionEnded());
}

export type ApiDocument = Blob;

/** The one way to the server. Every call answers its result or raises an `ApiError`. */
export class ApiClient {
  get<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('GET', path, options);
  }

  post<T = unknown>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('POST', path, { ...options, data: body });
  }

  put<T = unknown>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('PUT', path, { ...options, data: body });
  }

  patch<T = unknown>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('PATCH', path, { ...options, data: body });
  }

  delete<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('DELETE', path, options);
  }

  /** Fetches a PDF or CSV produced by the server. */
  document(path: string, options: RequestOptions = {}): Promise<ApiDocument> {
    return this.request<ApiDocument>('GET', path, { accept: 'application/pdf, text/csv, application/json', ...options });
  }

  async request<T>(method: HttpMethod, path: string, options: RequestOptions = {}): Promise<T> {
    const write = isWrite(method);
    const keyed = write && !KEYLESS_PATHS.some((p) => path.includes(p));
    // The key exists before the first attempt, so a write whose answer was lost is never booked twice.
    const idempotencyKey = keyed ? newUuid() : undefined;
    const form = isForm(options.data);

    if (write && !isOnline()) {
      if (form) {
        toast.error(OFFLINE_FILE_TEXT);
        throw new ApiError(OFFLINE_FILE_TEXT, 0);
      }
      if (!options.skipOfflineQueue) {
        await this.queue(method, path, options, idempotencyKey);
        toast.success(OFFLINE_QUEUED_TEXT, { icon: INBOX, duration: 2000 });
        return {} as T;
      }
    }
    return this.attempt<T>(method, path, options, idempotencyKey, false);
  }

  private async queue(method: QueuedMethod, path: string, options: RequestOptions, idempotencyKey?: string) {
    const description = options.offlineDescription ?? describeWrite(method, resolveUrl(path));
    await OfflineQueue.enqueue(path, method, options.data, { description }, idempotencyKey);
  }

  private headers(options: RequestOptions, form: boolean, idempotencyKey?: string): Headers {
    const headers = new Headers();
    const contentType = options.contentType ?? LD_JSON;
    const accept = options.accept === undefined ? LD_JSON : options.accept || (contentType === LD_JSON ? LD_JSON : 'application/json');
    headers.set('Accept', accept);
    const token = readAccessToken();
    if (token) headers.set('Authorization', `Bearer ${token}`);
    if (options.authorization) headers.set('Authorization', options.authorization);
    if (options.apiKey) headers.set('apiKey', options.apiKey);
    if (options.contentLength !== undefined) headers.set('Content-Length', String(options.contentLength));
    if (!form && contentType) headers.set('Content-Type', contentType);
    if (idempotencyKey) headers.set('X-Idempotency-Key', idempotencyKey);
    for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);
    return headers;
  }

  private async attempt<T>(method: HttpMethod, path: string, options: RequestOptions, idempotencyKey: string | undefined, repeated: boolean): Promise<T> {
    const form = isForm(options.data);
    const headers = this.headers(options, form, idempotencyKey);
    const sentToken = readAccessToken();
    let body: BodyInit | undefined;
    if (form) body = options.data as FormData;
    else if ((method === 'POST' || method === 'PUT' || method === 'PATCH') && options.data !== undefined) body = JSON.stringify(options.data);

    try {
      let res: Response;
      try {
        res = await fetch(resolveUrl(path), { method, headers, body, signal: options.signal });
      } catch (error) {
        if (error instanceof DOMException && error.name === 'AbortError') throw error;
        reportNoAnswer();
        throw new NoAnswer(error instanceof Error ? error.message : String(error));
      }
      reportAnswer();
      return await this.read<T>(res);
    } catch (error) {
      if (error instanceof ApiError && error.status === 401 && !AUTH_PATHS.some((p) => path.includes(p))) {
        if (!repeated) {
          // Another call may have renewed the token while this one was on the way: just repeat.
          const current = readAccessToken();
          const renewed = (current !== null && current !== sentToken) || (await refreshAccessToken());
          if (renewed) return this.attempt<T>(method, path, options, idempotencyKey, true);
        }
        endSession();
        throw error;
      }
      if (error instanceof NoAnswer && isWrite(method)) {
        if (form) {
          toast.error(CONNECTION_LOST_FILE_TEXT);
          throw new ApiError(CONNECTION_LOST_FILE_TEXT, 0);
        }
        if (!options.skipOfflineQueue) {
          await this.queue(method, path, options, idempotencyKey);
          toast.success(CONNECTION_LOST_QUEUED_TEXT, { icon: INBOX, duration: 3000 });
          return {} as T;
        }
      }
      if (error instanceof ApiError) throw error;
      if (error instanceof DOMException && error.name === 'AbortError') throw error;
      if (error instanceof NoAnswer) throw new ApiError(NO_ANSWER_TEXT, 500, true);
      throw new ApiError(error instanceof Error ? error.message : String(error), 500);
    }
  }

  private async read<T>(res: Response): Promise<T> {
    const contentType = res.headers.get('Content-Type') ?? '';
    if (res.ok) {
      if (contentType.includes('application/pdf') || contentType.includes('text/csv')) return (await res.blob()) as T;
      const text = await res.text();
      return JSON.parse(text) as T;
    }
    const text = await res.text();
    console.error(`Requête refusée (${res.status})`, text);
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch (error) {
      throw new ApiError(error instanceof Error ? error.message : 'Réponse illisible', 500);
    }
    throw new ApiError(messageFromBody(parsed), res.status);
  }
}

/** The application's client. */
export const apiClient = new ApiClient();
