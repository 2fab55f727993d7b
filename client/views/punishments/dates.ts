import { formatAccountingDate } from '@/shared/format';

/** "5 janv. 2026". */
export function shortDate(iso: string): string {
  return formatAccountingDate(iso).replace(/^0/, '');
}
