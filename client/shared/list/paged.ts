/** The `view` part of a paged answer. */
export interface PageView {
  currentPage?: number;
  totalPages?: number;
  totalItems?: number;
}

export interface PagedAnswer<T> {
  items: T[];
  view?: PageView;
}

/** Safe readers of a paged answer (absent parts count as empty / one page). */
export const Paged = {
  items<T>(answer: { items?: T[] } | undefined): T[] {
    return answer?.items ?? [];
  },
  totalPages(answer: { view?: PageView } | undefined): number {
    return Math.max(1, answer?.view?.totalPages ?? 1);
  },
  totalItems(answer: { view?: PageView } | undefined): number {
    return answer?.view?.totalItems ?? 0;
  },
};
