import { afterEach, describe, expect, it } from 'vitest';
import { schoolTimeZone } from '@/shared/format';
import {
  clockAt,
  dayNumberOf,
  extrasOfDate,
  extrasOfWeekday,
  firstTab,
  greeting,
  sessionLink,
  slotCountText,
  slotState,
  teacherClasses,
  teacherSubjects,
  type Clock,
} from './teacherRules';
import type { TeacherExtraSession, TeacherSlot } from './sessions.types';

afterEach(() => schoolTimeZone.set(undefined));

const slot = (id: string, day: number, start: string, end: string, over: Partial<TeacherSlot> = {}): TeacherSlot => ({
  id,
  dayOfWeek: day,
  startTime: start,
  endTime: end,
  hoursNumber: 2,
  course: { id: 'k-math', name: 'Mathématiques', code: 'MATH' },
  classroom: { id: 'c-6a', name: '6e A', fullName: '6ème A' },
  ...over,
});

// 2026-01-05 is a Monday.
const clock = (date: string, time: string): Clock => ({ date, day: dayNumberOf(date), time, hour: Number(time.slice(0, 2)) });

describe('slot state', () => {
  const monday = slot('s1', 1, '08:00:00', '10:00:00');
  it.each([
    ['09:59:00', 'ongoing'],
    ['10:00:00', 'ongoing'],
    ['10:00:30', 'past'],
    ['07:59:59', 'upcoming'],
    ['08:00:00', 'ongoing'],
  ])('a Monday 08:00-10:00 slot at %s on Monday is %s', (time, state) => expect(slotState(monday, clock('2026-01-05', time))).toBe(state));

  it('on another day compares day numbers; on a Sunday everything is past and the week opens on Monday', () => {
    const wednesday = clock('2026-01-07', '09:00:00');
    expect(slotState(slot('s', 2, '08:00', '10:00'), wednesday)).toBe('past');
    expect(slotState(slot('s', 5, '08:00', '10:00'), wednesday)).toBe('upcoming');
    const sunday = clock('2026-01-11', '09:00:00');
    expect(sunday.day).toBe(7);
    expect([1, 2, 3, 4, 5, 6].map((d) => slotState(slot('s', d, '08:00', '10:00'), sunday))).toEqual(Array(6).fill('past'));
    expect(firstTab(sunday)).toBe(1);
    expect(firstTab(wednesday)).toBe(3);
  });
});

it.each([
  [11, 'Bonjour'],
  [12, 'Bon après-midi'],
  [17, 'Bon après-midi'],
  [18, 'Bonsoir'],
])('greeting at %sh: %s', (hour, text) => expect(greeting(hour)).toBe(text));

it("reads now on the school's clock, not the computer's", () => {
  schoolTimeZone.set('Africa/Porto-Novo');
  // 23:30 UTC on Sunday 11 January is 00:30 on Monday 12 January at the school (UTC+1).
  expect(clockAt(new Date('2026-01-11T23:30:00Z'))).toEqual({ date: '2026-01-12', day: 1, time: '00:30:00', hour: 0 });
});

describe('extra sessions', () => {
  const extra = (id: string, proposedDate: string, status = 'approved'): TeacherExtraSession => ({
    id,
    status,
    proposedDate,
    startTime: '15:00',
    endTime: '17:00',
    course: { name: 'Physique' },
    classroom: { fullName: '3ème B' },
    type: 'rattrapage',
    typeLabel: 'Rattrapage',
  });
  const extras = [extra('e1', '2026-01-05'), extra('e2', '2025-12-29'), extra('e3', '2026-01-05', 'pending'), extra('e4', '2026-01-06')];

  it("lists the approved ones of today's date on the dashboard, and under their weekday of any week in the week view", () => {
    expect(extrasOfDate(extras, '2026-01-05').map((e) => e.id)).toEqual(['e1']);
    expect(extrasOfWeekday(extras, 1).map((e) => e.id)).toEqual(['e1', 'e2']);
    expect(extrasOfWeekday(extras, 2).map((e) => e.id)).toEqual(['e4']);
  });
});

describe('classes and subjects from the timetable', () => {
  const physics = { id: 'k-pc', name: 'Physique', code: null };
  const timetable = [
    slot('1', 1, '08:00', '10:00', { classroom: { id: 'c-6b', name: '6e B', fullName: 'Sixième B' } }),
    slot('2', 2, '08:00', '10:00'),
    slot('3', 3, '10:00', '11:30', { hoursNumber: 1.5, course: physics }),
    slot('4', 4, '08:00', '10:00'),
    slot('5', 5, '08:00', '09:00', { classroom: null, hoursNumber: 1 }),
    slot('6', 6, '08:00', '09:00', { course: null, hoursNumber: 1, classroom: { id: 'c-eleve', name: 'É', fullName: 'Élève libre' } }),
  ];

  it('adds the hours and counts the slots of a class, lists its courses in slot order, and sorts classes by full name', () => {
    const classes = teacherClasses(timetable);
    expect(classes.map((c) => c.fullName)).toEqual(['6ème A', 'Élève libre', 'Sixième B']);
    expect(classes[0]).toMatchObject({ hours: 5.5, slotCount: 3 });
    expect(classes[0].courses.map((k) => k.name)).toEqual(['Mathématiques', 'Physique']);
    expect(slotCountText(classes[0].slotCount)).toBe('3 créneaux / semaine');
    expect(slotCountText(1)).toBe('1 créneau / semaine');
  });

  it('groups subjects with their distinct classes', () => {
    const subjects = teacherSubjects(timetable);
    expect(subjects.map((s) => [s.name, s.hours, s.slotCount, s.classNames.join(', ')])).toEqual([
      ['Mathématiques', 7, 4, 'Sixième B, 6ème A'],
      ['Physique', 1.5, 1, '6ème A'],
    ]);
  });
});

it('opens the class session with the slot, class, course and today in its address', () => {
  const link = new URL(sessionLink(slot('s1', 1, '08:00:00', '10:00:00'), '2026-01-05'), 'http://app.test');
  expect(link.pathname).toBe('/enseignant/seance');
  expect(Object.fromEntries(link.searchParams)).toEqual({
    timetableId: 's1',
    classroomId: 'c-6a',
    courseId: 'k-math',
    date: '2026-01-05',
    courseName: 'Mathématiques',
    classroomName: '6ème A',
    startTime: '08:00:00',
    endTime: '10:00:00',
  });
});
