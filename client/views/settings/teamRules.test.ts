import { describe, expect, it } from 'vitest';
import { canAdd, editableRoles, npiDigits, removalQuestion } from './teamRules';

describe('school team rules', () => {
  it('asks the teacher question for a teacher', () => {
    expect(removalQuestion({ isTeacher: true, user: { fullname: 'Serge H', email: null, phone: null } })).toBe(
      "Retirer les fonctions d'encadrement de Serge H ? Son rôle d'enseignant est conservé.",
    );
    expect(removalQuestion({ isTeacher: false, user: { fullname: 'Ana B', email: null, phone: null } })).toBe("Retirer Ana B de l'équipe ?");
  });

  it('keeps only digits, ten at most, in the NPI', () => {
    expect(npiDigits('12a34 5678-90123')).toBe('1234567890');
  });

  it('starts the edit with the assignable roles only', () => {
    expect(editableRoles(['ROLE_TEACHER', 'ROLE_DEAN'], [{ value: 'ROLE_DEAN', label: 'Censeur' }])).toEqual(['ROLE_DEAN']);
  });

  const account = { firstname: 'A', lastname: 'B', email: 'a@b.bj', phone: '01', npi: '123456789' };
  it.each([
    ['existing', ['ROLE_DEAN'], '7', true],
    ['existing', ['ROLE_DEAN'], null, false],
    ['new', [], null, false],
    ['new', ['ROLE_DEAN'], null, true],
    [null, ['ROLE_DEAN'], '7', false],
  ] as const)('mode %s with roles %j and user %s: %s', (mode, roles, user, expected) =>
    expect(canAdd(mode, [...roles], user, account)).toBe(expected),
  );

  it('refuses a new account with a blank field', () => {
    expect(canAdd('new', ['ROLE_DEAN'], null, { ...account, phone: '  ' })).toBe(false);
  });
});
