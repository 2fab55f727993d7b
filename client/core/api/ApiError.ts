/** What every failed call raises: the French text to show and the HTTP status (0: file refused offline; 500: no HTTP answer). */
export class ApiError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** The server's French text from an error body: `message`, else `error`, else `detail`. */
export function messageFromBody(body: unknown, fallback = 'Une erreur est survenue'): string {
  if (body && typeof body === 'object') {
    const b = body as Record<string, unknown>;
    for (const field of ['message', 'error', 'detail'] as const) {
      if (typeof b[field] === 'string' && b[field]) return b[field] as string;
    }
  }
  return fallback;
}
