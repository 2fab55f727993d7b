/** The text to show for a failure: the error's message (the server's French text) or the fallback. */
export function errorText(error: unknown, fallback: string): string {
  if (error && typeof error === 'object' && 'message' in error && typeof error.message === 'string' && error.message.trim()) return error.message;
  return fallback;
}
