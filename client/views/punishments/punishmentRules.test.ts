import { describe, expect, it } from 'vitest';
import { createBody, editBody, nextStatus, punishmentFormError } from './punishmentRules';
import type { PunishmentForm } from './punishments.types';

const form: PunishmentForm = { studentId: 's1', type: 'detention', points: '2.9', reason: ' Bavardage ', date: '2027-02-03', dueDate: '', description: '  ' };

describe('punishment rules', () => {
  it('sends the integer part of the points, only for a detention', () => {
    expect(createBody(form, 'c1', 'm1')).toEqual({ classroomId: 'c1', studentId: 's1', membershipId: 'm1', type: 'detention', reason: 'Bavardage', date: '2027-02-03', pointsToDeduct: 2 });
    expect(editBody({ ...form, type: 'warning' })).toEqual({ type: 'warning', reason: 'Bavardage', description: null, date: '2027-02-03', dueDate: null, pointsToDeduct: null });
  });

  it('checks the student first, then the reason', () => {
    expect(punishmentFormError({ ...form, studentId: '', reason: '' }, true)).toBe('Veuillez sélectionner un élève');
    expect(punishmentFormError({ ...form, reason: '  ' }, true)).toBe('Le motif est requis');
    expect(punishmentFormError({ ...form, studentId: '' }, false)).toBeNull();
  });

  it.each([
    ['pending', 'completed'],
    ['completed', 'pending'],
    ['cancelled', 'pending'],
  ] as const)('moves a %s punishment to %s', (from, to) => {
    expect(nextStatus(from)).toBe(to);
  });
});
