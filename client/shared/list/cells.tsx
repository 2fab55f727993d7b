import { formatDate, formatDateTime, formatFcfa, formatAmount, formatNumber, useSchoolTimeZone } from '@/shared/format';
import { cn } from '@/shared/ui';

export type Currency = 'FCFA' | 'F' | 'none';

/** Formats an amount: French grouping, then " FCFA", " F" or nothing; `empty` when absent. */
export function money(value: number | null | undefined, currency: Currency = 'FCFA', empty = '-'): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return empty;
  if (currency === 'FCFA') return formatFcfa(value);
  if (currency === 'F') return formatAmount(value);
  return formatNumber(value);
}

export function MoneyCell({ value, currency = 'FCFA', empty = '-', className }: { value: number | null | undefined; currency?: Currency; empty?: string; className?: string }) {
  return <span className={cn('whitespace-nowrap tabular-nums', className)}>{money(value, currency, empty)}</span>;
}

/** A date (dd/mm/yyyy) or, with `withTime`, a date and time (dd/mm/yyyy hh:mm), on the school's clock. */
export function DateCell({ value, withTime = false, empty = '-', className }: { value: string | null | undefined; withTime?: boolean; empty?: string; className?: string }) {
  const zone = useSchoolTimeZone();
  const text = withTime ? formatDateTime(value, empty, zone) : formatDate(value, empty, zone);
  return <span className={cn('whitespace-nowrap tabular-nums', className)}>{text}</span>;
}
