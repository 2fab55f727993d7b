import { QueryClient, type Query } from '@tanstack/react-query';
import { isOnline } from '@/core/offline/network';

export const FIVE_MINUTES = 5 * 60 * 1000;
export const ONE_DAY = 24 * 60 * 60 * 1000;

/** Keys whose answers are never considered fresh. */
export const NEVER_FRESH_KEYS = new Set(['director-dashboard', 'teacher-dashboard']);

export function staleTimeFor(query: Query): number {
  const name = query.queryKey[0];
  return typeof name === 'string' && NEVER_FRESH_KEYS.has(name) ? 0 : FIVE_MINUTES;
}

/** Reads are retried up to 3 times, only while the system reports a network. */
export function shouldRetryRead(failureCount: number): boolean {
  return failureCount < 3 && isOnline();
}

/** 1, 2, 4 seconds… capped at 30 seconds. */
export function retryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 30_000);
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: staleTimeFor,
        gcTime: ONE_DAY,
        retry: shouldRetryRead,
        retryDelay,
        networkMode: 'always',
        refetchOnWindowFocus: true,
      },
      mutations: {
        retry: false,
        networkMode: 'always',
        gcTime: ONE_DAY,
      },
    },
  });
}

/** The one query cache of the application. */
export const QueryCache = createQueryClient();
