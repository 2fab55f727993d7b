import { format, formatDistanceStrict, isValid, parseISO } from 'date-fns';
import { fr } from 'date-fns/locale';
import { DEFAULT_SCHOOL_TIME_ZONE, schoolTimeZone, wallClockFormatter } from './schoolZone';

export type DateInput = Date | string | number | null | undefined;

/** A date and time as a clock of the school shows it. */
export interface WallClock {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const LOCAL_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?$/;

/** Reads a Date, a timestamp, an ISO date ("2026-01-05") or date-time; null when absent or invalid. */
export function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const d = value instanceof Date ? value : typeof value === 'number' ? new Date(value) : parseISO(value);
  return isValid(d) ? d : null;
}

function wallClockAt(instant: Date, zone: string): WallClock {
  const formatter = wallClockFormatter(zone) ?? wallClockFormatter(DEFAULT_SCHOOL_TIME_ZONE)!;
  const parts: Record<string, number> = {};
  for (const part of formatter.formatToParts(instant)) if (part.type !== 'literal') parts[part.type] = Number(part.value);
  return { year: parts.year, month: parts.month, day: parts.day, hour: parts.hour, minute: parts.minute, second: parts.second };
}

/** The parts of a written date-time without offset; null when it names no real day or time. */
function writtenWallClock(match: RegExpExecArray): WallClock | null {
  const [year, month, day, hour = 0, minute = 0, second = 0] = match.slice(1).map((p) => (p === undefined ? undefined : Number(p))) as number[];
  const check = new Date(Date.UTC(year, month - 1, day));
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;
  return { year, month, day, hour, minute, second };
}

/**
 * A value as the school's clock shows it. A calendar date ("2026-01-05") or a date-time without offset
 * ("2026-01-05T08:00") is already the school's and is kept as written; an instant (a Date, a timestamp, a
 * date-time with "Z" or an offset) is shown in the school's zone, whatever the computer's zone.
 */
export function schoolWallClock(value: DateInput, zone: string = schoolTimeZone.get()): WallClock | null {
  if (typeof value === 'string') {
    const text = value.trim();
    const written = CALENDAR_DATE.exec(text) ?? LOCAL_DATE_TIME.exec(text);
    if (written) return writtenWallClock(written);
  }
  const instant = toDate(value);
  return instant ? wallClockAt(instant, zone) : null;
}

/** The instant a wall clock of the zone shows. */
function instantOf(clock: WallClock, zone: string): Date {
  const written = Date.UTC(clock.year, clock.month - 1, clock.day, clock.hour, clock.minute, clock.second);
  const offsetAt = (t: number) => {
    const c = wallClockAt(new Date(t), zone);
    return Date.UTC(c.year, c.month - 1, c.day, c.hour, c.minute, c.second) - Math.floor(t / 1000) * 1000;
  };
  const first = written - offsetAt(written);
  return new Date(written - offsetAt(first));
}

const two = (n: number) => String(n).padStart(2, '0');
const dayText = (c: WallClock) => `${two(c.day)}/${two(c.month)}/${String(c.year).padStart(4, '0')}`;
const timeText = (c: WallClock) => `${two(c.hour)}:${two(c.minute)}`;

/** The wall clock's day as a local Date at noon, for naming its month and weekday. */
function dayForNames(c: WallClock): Date {
  const d = new Date(2000, 0, 1, 12);
  d.setFullYear(c.year, c.month - 1, c.day);
  return d;
}

/** "05/01/2026"; `empty` for an absent value. */
export function formatDate(value: DateInput, empty = '—', zone?: string): string {
  const c = schoolWallClock(value, zone);
  return c ? dayText(c) : empty;
}

/** "05/01/2026 14:30". */
export function formatDateTime(value: DateInput, empty = '—', zone?: string): string {
  const c = schoolWallClock(value, zone);
  return c ? `${dayText(c)} ${timeText(c)}` : empty;
}

/** Accounting lists: "05 janv. 2026". */
export function formatAccountingDate(value: DateInput, empty = '—', zone?: string): string {
  const c = schoolWallClock(value, zone);
  return c ? format(dayForNames(c), 'dd MMM yyyy', { locale: fr }) : empty;
}

/** "lundi 5 janvier 2026". */
export function formatLongDate(value: DateInput, empty = '—', zone?: string): string {
  const c = schoolWallClock(value, zone);
  return c ? format(dayForNames(c), 'EEEE d MMMM yyyy', { locale: fr }) : empty;
}

/** "5 janvier 2026". */
export function formatDayMonthYear(value: DateInput, empty = '—', zone?: string): string {
  const c = schoolWallClock(value, zone);
  return c ? format(dayForNames(c), 'd MMMM yyyy', { locale: fr }) : empty;
}

/** "14:30" from a Date, a date-time or an "HH:MM[:SS]" time of day. */
export function formatTime(value: DateInput, empty = '—', zone?: string): string {
  if (typeof value === 'string') {
    const m = /^(\d{1,2}):(\d{2})(?::\d{2})?$/.exec(value.trim());
    if (m) return `${m[1].padStart(2, '0')}:${m[2]}`;
  }
  const c = schoolWallClock(value, zone);
  return c ? timeText(c) : empty;
}

/** "il y a 5 minutes" / "dans 3 jours", measured from `now`; a date-time without offset is the school's. */
export function formatRelative(value: DateInput, now: Date = new Date(), empty = '—', zone: string = schoolTimeZone.get()): string {
  let d: Date | null;
  const written = typeof value === 'string' ? (CALENDAR_DATE.exec(value.trim()) ?? LOCAL_DATE_TIME.exec(value.trim())) : null;
  if (written) {
    const c = writtenWallClock(written);
    d = c ? instantOf(c, zone) : null;
  } else d = toDate(value);
  if (!d) return empty;
  return formatDistanceStrict(d, now, { locale: fr, addSuffix: true, roundingMethod: 'floor' });
}

/** ISO calendar date "2026-01-05" of an instant, on the school's calendar. */
export function toIsoDate(value: Date, zone: string = schoolTimeZone.get()): string {
  const c = wallClockAt(value, zone);
  return `${String(c.year).padStart(4, '0')}-${two(c.month)}-${two(c.day)}`;
}

/** Today's date at the school ("2026-01-05"), whatever the computer's zone. */
export function schoolToday(now: Date = new Date(), zone: string = schoolTimeZone.get()): string {
  return toIsoDate(now, zone);
}

/** French name of a weekday numbered 1 (Monday) to 7 (Sunday). */
export function weekdayName(day: number): string {
  return ['Lundi', 'Mardi', 'Mercredi', 'Jeudi', 'Vendredi', 'Samedi', 'Dimanche'][day - 1] ?? '—';
}
