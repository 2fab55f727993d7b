/** What every failed call raises: the French text to show and the HTTP status (0: file refused offline; 500: no HTTP answer). */
export class ApiError extends Error {
  readonly status: number;
  /** True when the request got no answer at all (no network, server unreachable): nothing was refused. */
  readonly network: boolean;

  constructor(message: string, status: number, network = false) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.network = network;
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** The text of a read that got no answer (the browser's own text is English and says nothing useful). */
export const NO_ANSWER_TEXT = "Serveur injoignable : vérifiez la connexion. Les données s'afficheront à son retour.";

/** Whether a failure means "no answer from the server" rather than a refusal. */
export function isNetworkFailure(error: unknown): boolean {
  return error instanceof ApiError && error.network;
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
