import { format, formatDistanceStrict, isValid, parseISO } from 'date-fns';
import { fr } from 'date-fns/locale';

export type DateInput = Date | string | number | null | undefined;

/** Reads a Date, a timestamp, an ISO date ("2026-01-05") or date-time; null when absent or invalid. */
export function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const d = value instanceof Date ? value : typeof value === 'number' ? new Date(value) : parseISO(value);
  return isValid(d) ? d : null;
}

/** "05/01/2026"; `empty` for an absent value. */
export function formatDate(value: DateInput, empty = '—'): string {
  const d = toDate(value);
  return d ? format(d, 'dd/MM/yyyy') : empty;
}

/** "05/01/2026 14:30". */
export function formatDateTime(value: DateInput, empty = '—'): string {
  const d = toDate(value);
  return d ? format(d, 'dd/MM/yyyy HH:mm') : empty;
}

/** Accounting lists: "05 janv. 2026". */
export function formatAccountingDate(value: DateInput, empty = '—'): string {
  const d = toDate(value);
  return d ? format(d, 'dd MMM yyyy', { locale: fr }) : empty;
}

/** "lundi 5 janvier 2026". */
export function formatLongDate(value: DateInput, empty = '—'): string {
  const d = toDate(value);
  return d ? format(d, 'EEEE d MMMM yyyy', { locale: fr }) : empty;
}

/** "5 janvier 2026". */
export function formatDayMonthYear(value: DateInput, empty = '—'): string {
  const d = toDate(value);
  return d ? format(d, 'd MMMM yyyy', { locale: fr }) : empty;
}

/** "14:30" from a Date, a date-time or an "HH:MM[:SS]" time of day. */
export function formatTime(value: DateInput, empty = '—'): string {
  if (typeof value === 'string') {
    const m = /^(\d{1,2}):(\d{2})(?::\d{2})?$/.exec(value.trim());
    if (m) return `${m[1].padStart(2, '0')}:${m[2]}`;
  }
  const d = toDate(value);
  return d ? format(d, 'HH:mm') : empty;
}

/** "il y a 5 minutes" / "dans 3 jours", measured from `now`. */
export function formatRelative(value: DateInput, now: Date = new Date(), empty = '—'): string {
  const d = toDate(value);
  if (!d) return empty;
  return formatDistanceStrict(d, now, { locale: fr, addSuffix: true, roundingMethod: 'floor' });
}

/** ISO calendar date "2026-01-05" of a local date. */
export function toIsoDate(value: Date): string {
  return format(value, 'yyyy-MM-dd');
}

/** French name of a weekday numbered 1 (Monday) to 7 (Sunday). */
export function weekdayName(day: number): string {
  return ['Lundi', 'Mardi', 'Mercredi', 'Jeudi', 'Vendredi', 'Samedi', 'Dimanche'][day - 1] ?? '—';
}
