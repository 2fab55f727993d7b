import { describe, expect, it } from 'vitest';
import { canSaveProfile, passwordFormState, weeklyHoursText } from './profileRules';

const loaded = { firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj', phone: '0197000000', npi: '1000000009' };
const same = { firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj', phone: '0197000000' };

describe('canSaveProfile', () => {
  it.each([
    ['no change', same, false],
    ['only spaces added', { ...same, firstname: '  Awa ' }, false],
    ['only the phone changed', { ...same, phone: '0166000000' }, true],
    ['an e-mail without a dot after the @', { ...same, email: 'a@b' }, false],
    ['an empty last name', { ...same, lastname: ' ', phone: '1' }, false],
    ['an empty phone', { ...same, phone: '', firstname: 'Ali' }, false],
    ['a new first name', { ...same, firstname: 'Adjoa' }, true],
  ])('%s → %s', (_, values, expected) => {
    expect(canSaveProfile(values, loaded)).toBe(expected);
  });

  it('counts a missing loaded value as empty', () => {
    expect(canSaveProfile(same, { ...loaded, phone: null })).toBe(true);
  });
});

describe('passwordFormState', () => {
  it.each([
    [{ current: 'x', next: '1234567', confirm: '1234567' }, { tooShort: true, mismatch: false, canSubmit: false }],
    [{ current: 'x', next: '12345678', confirm: '12345679' }, { tooShort: false, mismatch: true, canSubmit: false }],
    [{ current: '', next: '12345678', confirm: '12345678' }, { tooShort: false, mismatch: false, canSubmit: false }],
    [{ current: 'x', next: '12345678', confirm: '12345678' }, { tooShort: false, mismatch: false, canSubmit: true }],
    [{ current: 'x', next: '', confirm: '' }, { tooShort: false, mismatch: false, canSubmit: false }],
  ])('%j', (fields, expected) => {
    expect(passwordFormState(fields)).toEqual(expected);
  });
});

describe('weeklyHoursText', () => {
  it.each([
    [12, '12h'],
    [12.5, '12,5h'],
    [0.83, '0,83h'],
    [undefined, '0h'],
    [null, '0h'],
  ])('%s → %s', (hours, expected) => expect(weeklyHoursText(hours)).toBe(expected));
});
