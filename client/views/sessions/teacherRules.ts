import { schoolWallClock } from '@/shared/format';
import type { TeacherExtraSession, TeacherSlot } from './sessions.types';

/** Day names of the teacher dashboard, by day number 1 (Monday) to 7 (Sunday). */
export const DAY_NAMES = ['Lundi', 'Mardi', 'Mercredi', 'Jeudi', 'Vendredi', 'Samedi', 'Dimanche'];

/** The week views show Monday to Saturday. */
export const WEEK_DAYS = [
  { day: 1, label: 'Lundi', short: 'Lun' },
  { day: 2, label: 'Mardi', short: 'Mar' },
  { day: 3, label: 'Mercredi', short: 'Mer' },
  { day: 4, label: 'Jeudi', short: 'Jeu' },
  { day: 5, label: 'Vendredi', short: 'Ven' },
  { day: 6, label: 'Samedi', short: 'Sam' },
] as const;

const two = (n: number) => String(n).padStart(2, '0');

/** The day number of a calendar date "YYYY-MM-DD": its weekday, Sunday counted as 7. */
export function dayNumberOf(isoDate: string): number {
  const [y, m, d] = isoDate.slice(0, 10).split('-').map(Number);
  const weekday = new Date(Date.UTC(y, m - 1, d)).getUTCDay();
  return weekday === 0 ? 7 : weekday;
}

/** Now on the school's clock: its date, day number and "HH:MM:SS". */
export interface Clock {
  date: string;
  day: number;
  time: string;
  hour: number;
}

export function clockAt(now: Date = new Date()): Clock {
  const c = schoolWallClock(now)!;
  const date = `${c.year}-${two(c.month)}-${two(c.day)}`;
  return { date, day: dayNumberOf(date), time: `${two(c.hour)}:${two(c.minute)}:${two(c.second)}`, hour: c.hour };
}

export function greeting(hour: number): string {
  if (hour < 12) return 'Bonjour';
  if (hour < 18) return 'Bon après-midi';
  return 'Bonsoir';
}

/** "08:00" of "08:00:00" or "08:00". */
export const hhmm = (time: string | null | undefined) => (time ?? '').slice(0, 5);

const withSeconds = (time: string) => (time.length >= 8 ? time.slice(0, 8) : `${time.slice(0, 5)}:00`);

export type SlotState = 'ongoing' | 'upcoming' | 'past';

/** A slot's state now: on another day, by its day number against today's; today, by its times (both ends included). */
export function slotState(slot: Pick<TeacherSlot, 'dayOfWeek' | 'startTime' | 'endTime'>, clock: Clock): SlotState {
  if (slot.dayOfWeek !== clock.day) return slot.dayOfWeek > clock.day ? 'upcoming' : 'past';
  if (clock.time < withSeconds(slot.startTime)) return 'upcoming';
  if (clock.time > withSeconds(slot.endTime)) return 'past';
  return 'ongoing';
}

/** A day's slots, by start time as text. */
export function slotsOfDay(timetable: TeacherSlot[], day: number): TeacherSlot[] {
  return timetable.filter((s) => s.dayOfWeek === day).sort((a, b) => (a.startTime < b.startTime ? -1 : a.startTime > b.startTime ? 1 : 0));
}

const approved = (extras: TeacherExtraSession[]) => extras.filter((e) => e.status === 'approved');

/** Approved extra sessions of a date. */
export function extrasOfDate(extras: TeacherExtraSession[], date: string): TeacherExtraSession[] {
  return approved(extras).filter((e) => e.proposedDate?.slice(0, 10) === date);
}

/** Approved extra sessions whose date falls on a weekday, whatever their week. */
export function extrasOfWeekday(extras: TeacherExtraSession[], day: number): TeacherExtraSession[] {
  return approved(extras).filter((e) => !!e.proposedDate && dayNumberOf(e.proposedDate) === day);
}

/** The tab open at first: today from Monday to Saturday, else Monday. */
export const firstTab = (clock: Clock) => (clock.day >= 1 && clock.day <= 6 ? clock.day : 1);

export interface TeacherCourse {
  id: string;
  name: string;
  code?: string | null;
}

export interface TeacherClass {
  id: string;
  name?: string;
  fullName: string;
  /** Distinct courses, in the order their slots come. */
  courses: TeacherCourse[];
  hours: number;
  slotCount: number;
}

const collator = () => new Intl.Collator(undefined);

/** What the class list reads of a slot: school-year and summer slots both have it. */
export type ClassSlot = Pick<TeacherSlot, 'course' | 'hoursNumber'> & { classroom?: { id: string; name?: string; fullName?: string } | null };

/** The teacher's classes from his slots (slots without a class skipped), by full name. */
export function teacherClasses(timetable: ClassSlot[]): TeacherClass[] {
  const byId = new Map<string, TeacherClass>();
  for (const slot of timetable) {
    const c = slot.classroom;
    if (!c) continue;
    let entry = byId.get(c.id);
    if (!entry) {
      entry = { id: c.id, name: c.name, fullName: c.fullName || c.name || '', courses: [], hours: 0, slotCount: 0 };
      byId.set(c.id, entry);
    }
    entry.hours += slot.hoursNumber ?? 0;
    entry.slotCount += 1;
    if (slot.course && !entry.courses.some((k) => k.id === slot.course!.id)) entry.courses.push(slot.course);
  }
  const order = collator();
  return [...byId.values()].sort((a, b) => order.compare(a.fullName, b.fullName));
}

export interface TeacherSubject extends TeacherCourse {
  classNames: string[];
  hours: number;
  slotCount: number;
}

/** The teacher's courses from his slots (slots without a course skipped), by name. */
export function teacherSubjects(timetable: TeacherSlot[]): TeacherSubject[] {
  const byId = new Map<string, TeacherSubject>();
  for (const slot of timetable) {
    const k = slot.course;
    if (!k) continue;
    let entry = byId.get(k.id);
    if (!entry) {
      entry = { id: k.id, name: k.name, code: k.code, classNames: [], hours: 0, slotCount: 0 };
      byId.set(k.id, entry);
    }
    entry.hours += slot.hoursNumber ?? 0;
    entry.slotCount += 1;
    const className = slot.classroom ? slot.classroom.fullName || slot.classroom.name : undefined;
    if (className && !entry.classNames.includes(className)) entry.classNames.push(className);
  }
  const order = collator();
  return [...byId.values()].sort((a, b) => order.compare(a.name, b.name));
}

/** "2 créneaux / semaine". */
export const slotCountText = (n: number) => `${n} créneau${n > 1 ? 'x' : ''} / semaine`;

/** Hours as the cards show them: whole, or with up to two decimals. */
export const hoursText = (hours: number) => String(Math.round(hours * 100) / 100).replace('.', ',');

/** The class session view's address for a slot of today. */
export function sessionLink(slot: TeacherSlot, today: string): string {
  const params = new URLSearchParams({
    timetableId: slot.id,
    classroomId: slot.classroom?.id ?? '',
    courseId: slot.course?.id ?? '',
    date: today,
    courseName: slot.course?.name ?? '',
    classroomName: slot.classroom ? slot.classroom.fullName || slot.classroom.name || '' : '',
    startTime: slot.startTime ?? '',
    endTime: slot.endTime ?? '',
  });
  return `/enseignant/seance?${params.toString()}`;
}
