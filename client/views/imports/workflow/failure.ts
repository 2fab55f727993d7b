import { GENERIC_ERROR } from '../importRules';

/** The text shown for a refused request: the server's message, else a generic one. */
export const failure = (error: unknown) => (error instanceof Error && error.message ? error.message : GENERIC_ERROR);
