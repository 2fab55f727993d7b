import type { UseQueryResult } from '@tanstack/react-query';
import { isNetworkFailure } from '@/core/api/ApiError';
import { useNetworkStatus } from './network';

export interface FreshAnswer {
  /** The server can be reached and the answer asked for at opening has not come yet: show a spinner, not older figures. */
  waiting: boolean;
  /** The server cannot be reached: what is shown, if anything, is this device's saved answer. */
  offline: boolean;
  /** When the shown answer was received (0: none). */
  savedAt: number;
}

/**
 * For figures a user acts on (balances, schedules): the answer fetched at opening, never an older one while it
 * comes; without the server, the saved answer, to be shown with `SavedFiguresNotice`.
 */
export function useFreshAnswer(query: UseQueryResult<unknown>): FreshAnswer {
  const { isOnline } = useNetworkStatus();
  const offline = !isOnline || (query.isError && isNetworkFailure(query.error));
  return {
    waiting: !offline && !query.isFetchedAfterMount && query.isFetching,
    offline,
    savedAt: query.dataUpdatedAt,
  };
}
