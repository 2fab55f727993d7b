/**
 * The state of a paged list: its filters (search text, status, method…) and its page.
 * Every change of a filter returns to page 1; this is the one place where that rule lives.
 */
export type ListFilters = Record<string, string>;

export interface ListState<F extends ListFilters = ListFilters> {
  filters: F;
  page: number;
}

/** Changes some filters; the page goes back to 1 when any value really changed. */
export function withFilters<F extends ListFilters>(state: ListState<F>, change: Partial<F>): ListState<F> {
  const filters = { ...state.filters };
  let changed = false;
  for (const [key, value] of Object.entries(change) as [keyof F, F[keyof F] | undefined][]) {
    const next = (value ?? '') as F[keyof F];
    if (filters[key] !== next) {
      filters[key] = next;
      changed = true;
    }
  }
  return changed ? { filters, page: 1 } : state;
}

/** Moves to a page, kept within 1 and `totalPages` when it is known. */
export function withPage<F extends ListFilters>(state: ListState<F>, page: number, totalPages?: number): ListState<F> {
  let next = Math.max(1, Math.trunc(page) || 1);
  if (totalPages && totalPages > 0) next = Math.min(next, totalPages);
  return next === state.page ? state : { ...state, page: next };
}

/** Reads a list state from address parameters; absent keys take their default, a bad page gives 1. */
export function readListParams<F extends ListFilters>(params: URLSearchParams, defaults: F): ListState<F> {
  const filters = { ...defaults };
  for (const key of Object.keys(defaults) as (keyof F & string)[]) {
    const value = params.get(key);
    if (value !== null) filters[key] = value as F[typeof key];
  }
  const page = Number.parseInt(params.get('page') ?? '1', 10);
  return { filters, page: Number.isFinite(page) && page >= 1 ? page : 1 };
}

/**
 * Writes a list state into address parameters: values equal to their default and page 1 are left out,
 * other parameters of the address are kept.
 */
export function writeListParams<F extends ListFilters>(params: URLSearchParams, state: ListState<F>, defaults: F): URLSearchParams {
  const next = new URLSearchParams(params);
  for (const key of Object.keys(defaults)) {
    const value = state.filters[key];
    if (value === undefined || value === defaults[key]) next.delete(key);
    else next.set(key, value);
  }
  if (state.page > 1) next.set('page', String(state.page));
  else next.delete('page');
  return next;
}

/** Query parameters of a list request: empty values are left out. */
export function listQuery(values: Record<string, string | number | null | undefined>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(values)) {
    if (value === undefined || value === null || value === '') continue;
    params.set(key, String(value));
  }
  const text = params.toString();
  return text ? `?${text}` : '';
}
