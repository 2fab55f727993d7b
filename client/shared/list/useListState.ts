import { useCallback, useMemo, useState } from 'react';
import { useSearchParams } from 'react-router';
import { readListParams, withFilters, withPage, writeListParams, type ListFilters, type ListState } from './listState';

export interface ListStateControls<F extends ListFilters> extends ListState<F> {
  /** Changes filters (search, status…): returns to page 1. */
  setFilters: (change: Partial<F>) => void;
  setPage: (page: number) => void;
  /** Back to the default filters and page 1. */
  reset: () => void;
}

/**
 * A list state kept in the address's query parameters (a reload or a shared address shows the same list).
 * The address is rewritten in place: no new history entry per keystroke.
 */
export function useUrlListState<F extends ListFilters>(defaults: F): ListStateControls<F> {
  const [params, setParams] = useSearchParams();
  const defaultsKey = JSON.stringify(defaults);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const stableDefaults = useMemo(() => defaults, [defaultsKey]);
  const state = useMemo(() => readListParams(params, stableDefaults), [params, stableDefaults]);

  const update = useCallback(
    (next: (current: ListState<F>) => ListState<F>) => {
      setParams((current) => writeListParams(current, next(readListParams(current, stableDefaults)), stableDefaults), { replace: true });
    },
    [setParams, stableDefaults],
  );

  return {
    ...state,
    setFilters: useCallback((change: Partial<F>) => update((s) => withFilters(s, change)), [update]),
    setPage: useCallback((page: number) => update((s) => withPage(s, page)), [update]),
    reset: useCallback(() => update(() => ({ filters: { ...stableDefaults }, page: 1 })), [update, stableDefaults]),
  };
}

/** The same list state kept in the component (dialogs, lists that must not touch the address). */
export function useLocalListState<F extends ListFilters>(defaults: F): ListStateControls<F> {
  const [state, setState] = useState<ListState<F>>({ filters: defaults, page: 1 });
  return {
    ...state,
    setFilters: useCallback((change: Partial<F>) => setState((s) => withFilters(s, change)), []),
    setPage: useCallback((page: number) => setState((s) => withPage(s, page)), []),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    reset: useCallback(() => setState({ filters: defaults, page: 1 }), [JSON.stringify(defaults)]),
  };
}
