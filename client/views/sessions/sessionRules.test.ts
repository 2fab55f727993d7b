import { describe, expect, it } from 'vitest';
import {
  buildOfflineRecord,
  canClose,
  filterStudents,
  isValidTime,
  maskTime,
  mergeRoster,
  rebuildFromRecord,
  rollCallSummary,
  timeOf,
  withStatus,
  type SessionDraft,
  type SessionParams,
} from './sessionRules';
import type { ClassStudent, SessionAttendance } from './sessions.types';

const student = (id: string, firstname: string, lastname: string): ClassStudent => ({ id, firstname, lastname, registrationId: `r${id}` });
const line = (id: string, status: SessionAttendance['status'], lateArrivalTime: string | null = null): SessionAttendance => ({
  id: `a${id}`,
  studentId: id,
  student: { id, firstname: `P${id}`, lastname: `N${id}` },
  registrationId: `r${id}`,
  status,
  lateArrivalTime,
  comment: null,
});

const params: SessionParams = {
  timetableId: 't1',
  classroomId: 'c1',
  courseId: 'k1',
  date: '2026-01-05',
  courseName: 'Mathématiques',
  classroomName: '6e A',
  startTime: '08:00',
  endTime: '10:00',
  sessionId: '',
};

describe('time field', () => {
  it.each([
    ['0815', '08:15'],
    ['8', '8'],
    ['81', '81'],
    ['081', '08:1'],
    ['08:15', '08:15'],
    ['08h15', '08:15'],
    ['081599', '08:15'],
    ['ab', ''],
  ])('typing %j shows %j', (typed, shown) => expect(maskTime(typed)).toBe(shown));

  it.each([
    ['08:15', true],
    ['00:00', true],
    ['23:59', true],
    ['81', false],
    ['08:1', false],
    ['24:00', false],
    ['99:99', false],
    ['12:60', false],
  ])('%j is a time to save: %s', (text, valid) => expect(isValidTime(text)).toBe(valid));

  it.each([
    ['2026-01-05T08:15:00', '08:15'],
    ['08:15:00', '08:15'],
    ['08:15', '08:15'],
    [null, ''],
  ])('the field shows %j as %j', (value, shown) => expect(timeOf(value)).toBe(shown));
});

describe('roster merge', () => {
  it('gives one line per roster student in roster order, keeping the server marks and dropping students who left', () => {
    const roster = [student('2', 'Awa', 'Zinsou'), student('1', 'Koffi', 'Adjovi'), student('3', 'Ines', 'Houngbo')];
    const server = [line('1', 'present'), line('9', 'absent'), line('2', 'late', '08:10')];
    const merged = mergeRoster(server, roster);
    expect(merged.map((a) => [a.studentId, a.status, a.lateArrivalTime])).toEqual([
      ['2', 'late', '08:10'],
      ['1', 'present', null],
      ['3', 'unmarked', null],
    ]);
    expect(merged[2].student).toEqual({ id: '3', firstname: 'Ines', lastname: 'Houngbo' });
  });

  it('keeps the server list when there is no roster', () => {
    const server = [line('1', 'present')];
    expect(mergeRoster(server, undefined)).toBe(server);
    expect(mergeRoster(server, [])).toBe(server);
  });
});

describe('roll call', () => {
  it('"Retard" keeps an existing late time, takes the current time otherwise, and any other status clears it', () => {
    const late = withStatus(line('1', 'unmarked'), 'late', '08:10');
    expect(late.lateArrivalTime).toBe('08:10');
    expect(withStatus(late, 'late', '09:30').lateArrivalTime).toBe('08:10');
    expect(withStatus(late, 'present', '09:30')).toMatchObject({ status: 'present', lateArrivalTime: null });
  });

  it('sums up the marks', () => {
    expect(rollCallSummary([line('1', 'unmarked'), line('2', 'unmarked'), line('3', 'present'), line('4', 'late', '08:05')])).toEqual([
      '2 non marqués',
      '1 P',
      '0 A',
      '1 R',
      '4 élèves',
    ]);
    expect(rollCallSummary([line('1', 'absent')])).toEqual(['0 P', '1 A', '0 R', '1 élève']);
    expect(rollCallSummary([line('1', 'unmarked'), line('2', 'absent')])[0]).toBe('1 non marqué');
  });

  it('finds students by first or last name, whatever the case', () => {
    const lines = [
      { ...line('1', 'unmarked'), student: { id: '1', firstname: 'Élodie', lastname: 'Agossou' } },
      { ...line('2', 'unmarked'), student: { id: '2', firstname: 'Marc', lastname: 'DOSSOU' } },
    ];
    expect(filterStudents(lines, 'dos').map((a) => a.studentId)).toEqual(['2']);
    expect(filterStudents(lines, 'ÉLO').map((a) => a.studentId)).toEqual(['1']);
    expect(filterStudents(lines, 'zz')).toEqual([]);
  });
});

describe('offline record', () => {
  const draft = (over: Partial<SessionDraft> = {}): SessionDraft => ({
    arrival: '08:05',
    departure: '',
    notes: '   ',
    attendances: [line('1', 'present'), line('2', 'unmarked'), line('3', 'late', '08:20')],
    ...over,
  });

  it('holds the marked students only, the valid times only, and notes only when not blank', () => {
    expect(buildOfflineRecord('u1', { timetableId: 't1', sessionDate: '2026-01-05' }, draft({ departure: '81' }), 'in_progress')).toEqual({
      clientId: 'u1',
      timetableId: 't1',
      sessionDate: '2026-01-05',
      status: 'in_progress',
      teacherArrivalTime: '2026-01-05T08:05:00',
      attendances: [
        { studentId: '1', status: 'present' },
        { studentId: '3', status: 'late', lateArrivalTime: '08:20' },
      ],
    });
  });

  it('is rebuilt with the cached roster, or "Eleve" placeholders when none is cached', () => {
    const record = buildOfflineRecord('u1', { timetableId: 't1', sessionDate: '2026-01-05' }, draft({ notes: 'Fractions' }), 'in_progress');
    const withRoster = rebuildFromRecord(record, params, [student('1', 'Koffi', 'Adjovi'), student('2', 'Awa', 'Zinsou'), student('3', 'Ines', 'Houngbo')]);
    expect(withRoster.id).toBe('offline-u1');
    expect(withRoster.lessonContent).toBe('Fractions');
    expect(withRoster.teacherArrivalTime).toBe('2026-01-05T08:05:00');
    expect(withRoster.attendances.map((a) => [a.student.firstname, a.status, a.lateArrivalTime])).toEqual([
      ['Koffi', 'present', null],
      ['Awa', 'unmarked', null],
      ['Ines', 'late', '08:20'],
    ]);
    const placeholders = rebuildFromRecord(record, params, undefined);
    expect(placeholders.attendances.map((a) => [a.studentId, a.student.firstname, a.status])).toEqual([
      ['1', 'Eleve', 'present'],
      ['3', 'Eleve', 'late'],
    ]);
  });
});

describe('closing', () => {
  const ready: SessionDraft = { arrival: '08:00', departure: '10:00', notes: 'Fractions', attendances: [line('1', 'present'), line('2', 'absent')] };
  it.each<[string, Partial<SessionDraft>, boolean]>([
    ['everything filled', {}, true],
    ['a student unmarked', { attendances: [line('1', 'present'), line('2', 'unmarked')] }, false],
    ['the departure incomplete', { departure: '10' }, false],
    ['the arrival out of range', { arrival: '25:00' }, false],
    ['blank notes', { notes: '  ' }, false],
    ['a departure before the arrival', { arrival: '10:00', departure: '08:00' }, false],
  ])('with %s: %s', (_, over, allowed) => expect(canClose({ ...ready, ...over })).toBe(allowed));
});
