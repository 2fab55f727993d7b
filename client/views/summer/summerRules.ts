import type { TimetableEntry } from '@/views/pedagogy';
import { formatFcfa, parseAmount } from '@/shared/format';
import type { SummerCoursePeriod, SummerTimetableEntry } from './summer.types';

export type SummerTab = 'config' | 'classrooms' | 'timetables';

/** The tab of the address: "Classes" and "Emplois du temps" exist only with a period. */
export function summerTabOf(param: string | null, hasPeriod: boolean): SummerTab {
  if (hasPeriod && (param === 'classrooms' || param === 'timetables')) return param;
  return 'config';
}

export interface PeriodForm {
  startDate: string;
  endDate: string;
  defaultRegistrationFee: string;
}

export function periodFormOf(period: SummerCoursePeriod | null | undefined): PeriodForm {
  return {
    startDate: period?.startDate ?? '',
    endDate: period?.endDate ?? '',
    defaultRegistrationFee: period?.defaultRegistrationFee == null ? '' : String(period.defaultRegistrationFee),
  };
}

/** An amount field's value: an integer, or null when empty. */
export function amountOrNull(text: string): number | null {
  return text.trim() === '' ? null : parseAmount(text);
}

/** Both dates set, start strictly before end, and (with a stored period) something changed. */
export function canSavePeriod(form: PeriodForm, stored: SummerCoursePeriod | null | undefined): boolean {
  if (!form.startDate || !form.endDate || form.startDate >= form.endDate) return false;
  if (!stored) return true;
  const before = periodFormOf(stored);
  return (
    form.startDate !== before.startDate ||
    form.endDate !== before.endDate ||
    amountOrNull(form.defaultRegistrationFee) !== amountOrNull(before.defaultRegistrationFee)
  );
}

/** A class's fee in the table: missing or zero shows the fallback ("Non defini", "Par defaut"). */
export function feeText(fee: number | null | undefined, fallback: string): string {
  return fee ? formatFcfa(fee) : fallback;
}

/** "3 affectations", "1 affectation". */
export function slotCountText(count: number): string {
  return `${count} affectation${count > 1 ? 's' : ''}`;
}

/** Summer slots as the weekly grid draws them (missing values take the grid's defaults). */
export function slotsForGrid(slots: SummerTimetableEntry[]): TimetableEntry[] {
  return slots.map((s) => ({
    id: s.id,
    dayOfWeek: s.dayOfWeek ?? 1,
    dayOfWeekLabel: s.dayOfWeekLabel ?? '',
    startTime: s.startTime || '08:00',
    endTime: s.endTime || '09:00',
    course: s.course ? { id: s.course.id ?? '', name: s.course.name } : null,
    teacher: s.teacher ? { fullname: s.teacher.fullName } : null,
    group: null,
  }));
}

/** Amount shown for an hourly rate: as received followed by " FCFA", or "-". */
export function rateText(rate: number | string | null | undefined): string {
  return rate === null || rate === undefined || rate === '' ? '-' : `${rate} FCFA`;
}

export const DAY_CHOICES = [
  { value: '1', label: 'Lundi' },
  { value: '2', label: 'Mardi' },
  { value: '3', label: 'Mercredi' },
  { value: '4', label: 'Jeudi' },
  { value: '5', label: 'Vendredi' },
  { value: '6', label: 'Samedi' },
  { value: '7', label: 'Dimanche' },
];

/** A progress as a rounded percentage, "-" when there is none. */
export function progressText(progress: number | null | undefined): string {
  return progress === null || progress === undefined ? '-' : `${Math.round(progress)}%`;
}

/** The parent's first and last names joined by a space, or "-". */
export function parentText(r: { parentFirstname?: string | null; parentLastname?: string | null }): string {
  return [r.parentFirstname, r.parentLastname].filter(Boolean).join(' ') || '-';
}

export type SlotTimeStatus = 'past' | 'ongoing' | 'upcoming';

/**
 * Where a summer slot stands against now (`today` 1 = Monday … 7 = Sunday, `time` "HH:MM[:SS]"): another
 * weekday is upcoming when later in the week and past when earlier; today's slot is ongoing from its start
 * to its end inclusive (minutes compared), upcoming before, past after.
 */
export function slotTimeStatus(slot: { dayOfWeek: number; startTime: string; endTime: string }, today: number, time: string): SlotTimeStatus {
  if (slot.dayOfWeek !== today) return slot.dayOfWeek > today ? 'upcoming' : 'past';
  const now = time.slice(0, 5);
  if (now < slot.startTime.slice(0, 5)) return 'upcoming';
  return now <= slot.endTime.slice(0, 5) ? 'ongoing' : 'past';
}

/** The tab open at first: today's, or Monday on a Sunday. */
export function firstSummerTab(today: number): string {
  return String(today === 7 ? 1 : today);
}

/** "2027-07-05" as "05/07/2027", read as a calendar date (no time zone shift). */
export function dayText(iso: string): string {
  const [y, m, d] = iso.split('-');
  return y && m && d ? `${d}/${m}/${y}` : iso;
}
