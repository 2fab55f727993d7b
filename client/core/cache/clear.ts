import { QueryCache } from './queryClient';
import { cachePersister } from './persister';

/** Empties the in-memory cache and deletes its saved copy (sign-in, sign-out, lost session). */
export async function clearQueryCache(): Promise<void> {
  await QueryCache.cancelQueries();
  QueryCache.clear();
  await cachePersister.removeClient();
}

/** After a replay that sent writes: everything is stale, and what is on screen reloads. */
export async function invalidateAllQueries(): Promise<void> {
  await QueryCache.invalidateQueries({ refetchType: 'active' });
}

/** When the server is reached again: the reads on screen that failed meanwhile are fetched again. */
export async function refetchFailedQueries(): Promise<void> {
  await QueryCache.refetchQueries({ type: 'active', predicate: (query) => query.state.status === 'error' });
}
