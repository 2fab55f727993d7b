import type { TimetableEntry } from '@/views/pedagogy';
import { formatFcfa, parseAmount } from '@/shared/format';
import { teacherClasses, type TeacherClass } from '@/views/sessions';
import type { SummerCoursePeriod, SummerTimetableEntry, TeacherSummerSlot } from './summer.types';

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

/**
 * The class session view's address for a summer slot of today: `date` is the school's local date (never the
 * UTC one, which is still yesterday between midnight and one in the morning in Porto-Novo), and
 * `summerCourse=1` tells the view and the server that `timetableId` names a summer slot. The names and times
 * describe a session started without the network.
 */
export function summerSessionLink(
  slot: { id: string; startTime: string; endTime: string; course: { id: string; name: string } | null; classroom: { id: string; name?: string; fullName?: string } | null },
  today: string,
): string {
  const params = new URLSearchParams({
    timetableId: slot.id,
    classroomId: slot.classroom?.id ?? '',
    courseId: slot.course?.id ?? '',
    date: today,
    summerCourse: '1',
    courseName: slot.course?.name ?? '',
    classroomName: slot.classroom?.fullName || slot.classroom?.name || '',
    startTime: slot.startTime.slice(0, 5),
    endTime: slot.endTime.slice(0, 5),
  });
  return `/enseignant/seance?${params.toString()}`;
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

const SUMMER_MONTHS = ['janvier', 'fevrier', 'mars', 'avril', 'mai', 'juin', 'juillet', 'aout', 'septembre', 'octobre', 'novembre', 'decembre'];
const SUMMER_SHORT_MONTHS = ['jan', 'fev', 'mar', 'avr', 'mai', 'jun', 'jul', 'aou', 'sep', 'oct', 'nov', 'dec'];
const SHORT_DAYS = ['Dim', 'Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam'];

const dateParts = (iso: string) => iso.split('-').map(Number) as [number, number, number];

/** The history's period banner: "Periode : 6 juillet - 21 aout 2027" (calendar dates, no time zone shift). */
export function summerPeriodText(startDate: string, endDate: string): string {
  const [, sm, sd] = dateParts(startDate);
  const [ey, em, ed] = dateParts(endDate);
  return `Periode : ${sd} ${SUMMER_MONTHS[sm - 1]} - ${ed} ${SUMMER_MONTHS[em - 1]} ${ey}`;
}

/** A date group's heading: "Mer 7 jul". */
export function summerDayHeading(iso: string): string {
  const [y, m, d] = dateParts(iso);
  return `${SHORT_DAYS[new Date(Date.UTC(y, m - 1, d)).getUTCDay()]} ${d} ${SUMMER_SHORT_MONTHS[m - 1]}`;
}

/** Sessions grouped by date, most recent date first; each group keeps the server's order. */
export function groupSessionsByDate<T extends { sessionDate: string }>(items: T[]): Array<{ date: string; items: T[] }> {
  const groups = new Map<string, T[]>();
  for (const item of items) groups.set(item.sessionDate, [...(groups.get(item.sessionDate) ?? []), item]);
  return [...groups].sort(([a], [b]) => b.localeCompare(a)).map(([date, list]) => ({ date, items: list }));
}

/** "1 present", "3 presents", "2 retards": the word takes an "s" above 1. */
export function plural(n: number, word: string): string {
  return `${n} ${word}${n > 1 ? 's' : ''}`;
}

/** The classes of the summer slots (slots without a class skipped), by full name, each with its courses once. */
export function summerClasses(slots: TeacherSummerSlot[]): TeacherClass[] {
  return teacherClasses(slots);
}
