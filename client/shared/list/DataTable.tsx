import type { ReactNode } from 'react';
import { Inbox, TriangleAlert } from 'lucide-react';
import { cn, Skeleton } from '@/shared/ui';

export interface Column<T> {
  /** Stable key (also used to hide a column). */
  key: string;
  header: ReactNode;
  cell: (row: T, index: number) => ReactNode;
  align?: 'left' | 'right' | 'center';
  className?: string;
  headerClassName?: string;
}

export interface DataTableProps<T> {
  columns: Column<T>[];
  rows: T[] | undefined;
  rowKey: (row: T) => string;
  /** Placeholder rows instead of the rows (first load, or every fetch where the screen says so). */
  loading?: boolean;
  placeholderRows?: number;
  /** A failed read: the error text replaces the rows. */
  error?: ReactNode;
  emptyTitle: ReactNode;
  emptyDescription?: ReactNode;
  /** Keys of hidden columns. */
  hidden?: ReadonlySet<string>;
  /** A thin bar running along the head while a fetch runs. */
  busy?: boolean;
  className?: string;
  rowClassName?: (row: T) => string | undefined;
  /** A click on a row (the controls inside it stop their own clicks). */
  onRowClick?: (row: T) => void;
  caption?: string;
}

const alignClass = { left: 'text-left', right: 'text-right', center: 'text-center' } as const;

/** A data table with its loading, empty and error states. */
export function DataTable<T>(props: DataTableProps<T>) {
  const { columns, rows, rowKey, loading = false, placeholderRows = 3, error, emptyTitle, emptyDescription, hidden, busy } = props;
  const shown = hidden ? columns.filter((c) => !hidden.has(c.key)) : columns;
  const empty = !loading && !error && (rows?.length ?? 0) === 0;

  return (
    <div className={cn('relative overflow-x-auto rounded-xl border border-slate-200 bg-white', props.className)}>
      {busy && (
        <div role="progressbar" aria-label="Chargement" className="absolute inset-x-0 top-0 h-0.5 overflow-hidden bg-brand-100">
          <div className="h-full w-full animate-pulse bg-brand" />
        </div>
      )}
      <table className="w-full border-collapse text-sm">
        {props.caption && <caption className="sr-only">{props.caption}</caption>}
        <thead>
          <tr className="border-b border-slate-200 bg-slate-50/80">
            {shown.map((c) => (
              <th
                key={c.key}
                scope="col"
                className={cn('px-4 py-3 text-xs font-semibold tracking-wide whitespace-nowrap text-slate-500 uppercase', alignClass[c.align ?? 'left'], c.headerClassName)}
              >
                {c.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody aria-busy={loading || undefined}>
          {loading &&
            Array.from({ length: placeholderRows }, (_, i) => (
              <tr key={`placeholder-${i}`} data-testid="placeholder-row" className="border-b border-slate-100 last:border-0">
                {shown.map((c) => (
                  <td key={c.key} className="px-4 py-3.5">
                    <Skeleton className="h-4 rounded bg-slate-200/70" />
                  </td>
                ))}
              </tr>
            ))}
          {!loading && error && (
            <tr>
              <td colSpan={shown.length} className="px-4 py-10 text-center">
                <TriangleAlert aria-hidden className="mx-auto mb-2 size-8 text-red-400" />
                <p className="font-medium text-red-700">{error}</p>
              </td>
            </tr>
          )}
          {empty && (
            <tr>
              <td colSpan={shown.length} className="px-4 py-12 text-center">
                <Inbox aria-hidden className="mx-auto mb-2 size-9 text-slate-300" />
                <p className="font-medium text-slate-700">{emptyTitle}</p>
                {emptyDescription && <p className="mt-1 text-sm text-slate-500">{emptyDescription}</p>}
              </td>
            </tr>
          )}
          {!loading &&
            !error &&
            rows?.map((row, index) => (
              <tr
                key={rowKey(row)}
                className={cn('border-b border-slate-100 transition-colors last:border-0 hover:bg-slate-50/70', props.onRowClick && 'cursor-pointer', props.rowClassName?.(row))}
                onClick={props.onRowClick ? () => props.onRowClick?.(row) : undefined}
              >
                {shown.map((c) => (
                  <td key={c.key} className={cn('px-4 py-3 align-middle', alignClass[c.align ?? 'left'], c.className)}>
                    {c.cell(row, index)}
                  </td>
                ))}
              </tr>
            ))}
        </tbody>
      </table>
    </div>
  );
}
