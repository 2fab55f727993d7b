import { useEffect, useState, type KeyboardEvent } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { Button, Input, cn } from '@/shared/ui';

export interface PagerProps {
  page: number;
  totalPages: number;
  onPageChange: (page: number) => void;
  /** Shown as "(n résultats)" after the page count. */
  totalItems?: number;
  /** Word after the number of items (default "résultats"). */
  itemsLabel?: string;
  /** Word between the page and the page count: "/" (default) or "sur". */
  separator?: '/' | 'sur';
  previousLabel?: string;
  nextLabel?: string;
  /** Hide the pager when there is a single page (default true). */
  hideSinglePage?: boolean;
  disabled?: boolean;
  className?: string;
}

/** "Page x / y" (or "Page x sur y (n résultats)") with previous and next buttons bounded by 1 and y. */
export function Pager(props: PagerProps) {
  const { page, totalPages, onPageChange, totalItems, itemsLabel = 'résultats', separator = '/', previousLabel = 'Précédent', nextLabel = 'Suivant', hideSinglePage = true, disabled } = props;
  if (hideSinglePage && totalPages <= 1) return null;
  return (
    <nav aria-label="Pagination" className={cn('flex flex-wrap items-center justify-between gap-3 pt-4', props.className)}>
      <p className="text-sm text-slate-600" data-testid="pager-text">
        Page <span className="font-semibold text-slate-900">{page}</span> {separator}{' '}
        <span className="font-semibold text-slate-900">{Math.max(totalPages, 1)}</span>
        {totalItems !== undefined && ` (${totalItems} ${itemsLabel})`}
      </p>
      <div className="flex items-center gap-2">
        <Button variant="outline" size="sm" disabled={disabled || page <= 1} onClick={() => onPageChange(page - 1)}>
          <ChevronLeft aria-hidden className="size-4" />
          {previousLabel}
        </Button>
        <Button variant="outline" size="sm" disabled={disabled || page >= totalPages} onClick={() => onPageChange(page + 1)}>
          {nextLabel}
          <ChevronRight aria-hidden className="size-4" />
        </Button>
      </div>
    </nav>
  );
}

/** A typed page is taken only when it is a whole number between 1 and the page count. */
export function acceptTypedPage(text: string, totalPages: number): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const n = Number.parseInt(text, 10);
  return n >= 1 && n <= totalPages ? n : null;
}

export interface PageInputPagerProps {
  page: number;
  totalPages: number;
  onPageChange: (page: number) => void;
  className?: string;
}

/** "Page [n] sur y" with a number field (Enter jumps to a page within bounds) and previous/next buttons. */
export function PageInputPager({ page, totalPages, onPageChange, className }: PageInputPagerProps) {
  const [text, setText] = useState(String(page));
  useEffect(() => setText(String(page)), [page]);
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    const target = acceptTypedPage(text, totalPages);
    if (target !== null && target !== page) onPageChange(target);
  };
  return (
    <nav aria-label="Pagination" className={cn('flex items-center justify-end gap-2 pt-4 text-sm text-slate-600', className)}>
      <span>Page</span>
      <Input
        aria-label="Numéro de page"
        type="number"
        min={1}
        max={totalPages}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
        className="h-8 w-16 text-center"
      />
      <span>sur {totalPages}</span>
      <Button variant="outline" size="icon-sm" aria-label="Page précédente" disabled={page <= 1} onClick={() => onPageChange(page - 1)}>
        <ChevronLeft aria-hidden className="size-4" />
      </Button>
      <Button variant="outline" size="icon-sm" aria-label="Page suivante" disabled={page >= totalPages} onClick={() => onPageChange(page + 1)}>
        <ChevronRight aria-hidden className="size-4" />
      </Button>
    </nav>
  );
}
