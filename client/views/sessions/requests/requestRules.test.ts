import { describe, expect, it } from 'vitest';
import {
  cancellationFormError,
  classesOfTimetable,
  coursesOfClass,
  directionStatusLabel,
  extraSessionFormError,
  formatRequestDate,
  requestCountLabel,
  shortComment,
  slotsOfDate,
  type ExtraSessionForm,
} from './requestRules';

const form: ExtraSessionForm = {
  type: 'rattrapage',
  classroomId: 'c1',
  courseId: 'k1',
  proposedDate: '2027-02-06',
  startTime: '08:00',
  endTime: '10:00',
  reason: 'Rattraper',
  description: '',
};

const slot = (id: string, dayOfWeek: number, classroom: string, course: string) => ({
  id,
  dayOfWeek,
  startTime: '08:00',
  endTime: '09:00',
  classroom: { id: classroom, fullName: `Classe ${classroom}` },
  course: { id: course, name: `Cours ${course}` },
});

describe('the extra-session form', () => {
  it.each([
    [{ classroomId: '' , courseId: '', reason: '' }, 'Sélectionnez une classe'],
    [{ courseId: '', reason: '' }, 'Sélectionnez une matière'],
    [{ reason: '   ', startTime: '10:00', endTime: '10:00' }, 'Le motif est requis'],
    [{ startTime: '10:00', endTime: '10:00' }, "L'heure de fin doit être après l'heure de début"],
    [{ startTime: '10:30', endTime: '09:00' }, "L'heure de fin doit être après l'heure de début"],
    [{ startTime: '09:59', endTime: '10:00' }, null],
  ])('%j gives %s', (change, expected) => {
    expect(extraSessionFormError({ ...form, ...change })).toBe(expected);
  });
});

describe('the cancellation form', () => {
  const base = { sessionDate: '2027-02-10', timetableId: 's1', reason: 'Malade', description: '' };
  it.each([
    [{ sessionDate: '' }, 'Sélectionnez une date'],
    [{ sessionDate: '2027-02-02', timetableId: '' }, 'La date ne peut pas être dans le passé'],
    [{ timetableId: '' }, 'Sélectionnez la séance à annuler'],
    [{ reason: ' ' }, 'Le motif est requis'],
    [{ sessionDate: '2027-02-03' }, null],
  ])('%j gives %s', (change, expected) => {
    expect(cancellationFormError({ ...base, ...change }, '2027-02-03')).toBe(expected);
  });

  it('offers the slots of the chosen date’s weekday only, Sunday as 7', () => {
    const slots = [slot('mon', 1, 'a', 'x'), slot('sat', 6, 'a', 'x'), slot('sun', 7, 'b', 'y')];
    expect(slotsOfDate(slots, '2027-02-06').map((s) => s.id)).toEqual(['sat']); // a Saturday
    expect(slotsOfDate(slots, '2027-02-08').map((s) => s.id)).toEqual(['mon']); // the Monday after
    expect(slotsOfDate(slots, '2027-02-07').map((s) => s.id)).toEqual(['sun']);
    expect(slotsOfDate(slots, '')).toEqual([]);
  });
});

describe('the teacher’s classes and courses', () => {
  const slots = [slot('1', 1, 'b', 'x'), slot('2', 2, 'a', 'y'), slot('3', 3, 'b', 'z'), slot('4', 4, 'b', 'x')];
  it('lists classes in the order first met and the distinct courses of one class', () => {
    expect(classesOfTimetable(slots).map((c) => c.id)).toEqual(['b', 'a']);
    expect(coursesOfClass(slots, 'b').map((c) => c.id)).toEqual(['x', 'z']);
  });
});

describe('direction texts', () => {
  it('cuts a decided request’s comment after 30 characters', () => {
    const comment = 'La salle est occupée par le devoir commun ce j'; // 46 characters
    expect(shortComment(comment)).toBe(`${comment.slice(0, 30)}...`);
    expect(shortComment(comment.slice(0, 30))).toBe(comment.slice(0, 30));
  });

  it('names the statuses and counts per kind', () => {
    expect(directionStatusLabel('extra', 'approved')).toBe('Approuvee');
    expect(directionStatusLabel('cancellation', 'approved')).toBe('Confirmee');
    expect(directionStatusLabel('cancellation', 'cancelled')).toBe('Annulee');
    expect(requestCountLabel(1)).toBe('1 demande');
    expect(requestCountLabel(3)).toBe('3 demandes');
  });

  it('shows request dates as day, short month and year', () => {
    expect(formatRequestDate('2026-01-05')).toBe('5 janv. 2026');
  });
});
