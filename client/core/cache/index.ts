export { QueryCache, createQueryClient, staleTimeFor, shouldRetryRead, retryDelay, NEVER_FRESH_KEYS, FIVE_MINUTES, ONE_DAY } from './queryClient';
export {
  PERSIST_KEY,
  CACHE_BUSTER,
  PERSIST_MAX_AGE,
  NON_PERSISTED_KEYS,
  shouldPersistQuery,
  createIdbPersister,
  cachePersister,
  saveCacheWhenPageHides,
  persistOptions,
} from './persister';
export { clearQueryCache, invalidateAllQueries, refetchFailedQueries } from './clear';
export { useWrite, type WriteOptions, type WriteDefinition } from './mutation';
