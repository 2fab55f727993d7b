import { describe, expect, it } from 'vitest';
import {
  ALL_PAID_MONTHS,
  assignmentBody,
  canEditEmail,
  canEditIfu,
  canGoToStep2,
  canSaveIdentity,
  canSaveStep2,
  contractFields,
  defaultRateFor,
  deleteSlotText,
  emptyAssignment,
  hourlyRateText,
  identifierKind,
  identityBody,
  identityFormOf,
  paidMonthsFooter,
  togglePaidMonth,
  unknownSubjectsText,
  type ContractChoice,
} from './staffRules';
import { existingUserBody } from './ExistingTeacherStep';
import { approvalBody } from './ApproveApplicationDialog';
import { applicationCounters } from './ApplicationsList';
import type { SchoolTeacher } from './teacher.types';

describe('paid months', () => {
  it('keeps the order of the clicks', () => {
    let months = [...ALL_PAID_MONTHS];
    months = togglePaidMonth(months, 10);
    months = togglePaidMonth(months, 10);
    expect(months).toEqual([11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(togglePaidMonth([], 3)).toEqual([3]);
    expect(togglePaidMonth([3, 1], 9)).toEqual([3, 1, 9]);
  });
  it('select all is the school year from October', () => expect(ALL_PAID_MONTHS).toEqual([10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9]));
  it.each([
    [0, '0 mois sélectionné'],
    [1, '1 mois sélectionné'],
    [2, '2 mois sélectionnés'],
  ])('%d → %s', (n, text) => expect(paidMonthsFooter(n)).toBe(text));
});

describe('existing-user identifier', () => {
  it.each([
    ['0123456789', 'npi'],
    ['  1000000011 ', 'npi'],
    ['a@b.c', 'email'],
    ['enseignant@lauriers.test', 'email'],
    ['012345678', null],
    ['01234567890', null],
    ['Awa Dossou', null],
    ['awa@lauriers', null],
    ['', null],
  ])('%j → %s', (text, kind) => expect(identifierKind(text)).toBe(kind));
});

describe('contract fields', () => {
  const base: ContractChoice = { contractType: '', salary: '', paidMonths: [], startDate: '2026-09-01' };
  it.each<[string, Partial<ContractChoice>, Record<string, unknown>]>([
    ['no type sends nothing', { salary: '150000', paidMonths: [10] }, {}],
    ['permanent without salary or month', { contractType: 'permanent' }, { contractType: 'permanent', startDate: '2026-09-01' }],
    [
      'permanent with both',
      { contractType: 'permanent', salary: '150000', paidMonths: [11, 10] },
      { contractType: 'permanent', startDate: '2026-09-01', salary: 150000, paidMonths: [11, 10] },
    ],
    ['vacataire after a salary was typed', { contractType: 'vacataire', salary: '150000', paidMonths: [10] }, { contractType: 'vacataire', startDate: '2026-09-01' }],
    ['ape', { contractType: 'ape' }, { contractType: 'ape', startDate: '2026-09-01' }],
  ])('%s', (_, choice, expected) => expect(contractFields({ ...base, ...choice })).toEqual(expected));

  it('approval sends only the courses when nothing else is chosen', () => {
    expect(approvalBody(base, ['c1'])).toEqual({ courseIds: ['c1'] });
    expect(approvalBody(base, [])).toEqual({});
  });
});

describe('identity edit', () => {
  const teacher: SchoolTeacher = {
    id: 'm1',
    firstname: 'Awa',
    lastname: 'Dossou',
    fullname: 'Awa Dossou',
    email: 'awa@ecole.bj',
    phone: '2290197000000',
    npi: '1234567890',
    ifu: null,
    ifuIsCommercial: null,
    courses: [],
  };
  it('shows the phone without 229 and saves nothing unchanged', () => {
    const form = identityFormOf(teacher);
    expect(form.phone).toBe('0197000000');
    expect(canSaveIdentity(form, teacher, true)).toBe(false);
  });
  it('a stored phone without 229 counts as a change and is sent with it', () => {
    const bare = { ...teacher, phone: '0197000000' };
    const form = identityFormOf(bare);
    expect(form.phone).toBe('0197000000');
    expect(canSaveIdentity(form, bare, false)).toBe(true);
    expect(identityBody(form, false)).toEqual({ firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj', phone: '2290197000000' });
  });
  it.each([
    ['IFU typed by a director', { ifu: ' 1234567890123 ' }, true, true],
    ['IFU typed without the right', { ifu: '1234567890123' }, false, false],
    ['IFU kind changed', { ifuIsCommercial: true }, true, true],
    ['bad phone', { phone: '0297000000', firstname: 'Awi' }, true, false],
    ['blank name', { firstname: '  ' }, true, false],
  ])('%s', (_, change, editable, expected) => {
    expect(canSaveIdentity({ ...identityFormOf(teacher), ...change }, teacher, editable)).toBe(expected);
  });
  it('a principal never sends the IFU; a director sends it trimmed, null when empty', () => {
    const form = { ...identityFormOf(teacher), ifu: ' 1234567890123 ' };
    expect(identityBody(form, false)).not.toHaveProperty('ifu');
    expect(identityBody(form, false)).not.toHaveProperty('ifuIsCommercial');
    expect(identityBody(form, true)).toMatchObject({ ifu: '1234567890123', ifuIsCommercial: null });
    expect(identityBody({ ...form, ifu: '  ' }, true)).toMatchObject({ ifu: null });
  });
  it.each([
    [['ROLE_FOUNDER'], true],
    [['ROLE_DIRECTOR', 'ROLE_TEACHER'], true],
    [['ROLE_PRINCIPAL'], false],
    [undefined, false],
  ])('roles %j may edit the IFU: %s', (roles, expected) => expect(canEditIfu(roles)).toBe(expected));
});

describe('new teacher wizard', () => {
  const identity = { firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj', phone: '0197000000', npi: '1234567890', birthDate: '', gender: '', address: '' };
  it.each([
    ['complete', {}, true],
    ['one-letter name', { firstname: ' A ' }, false],
    ['phone not starting with 01', { phone: '0297000000' }, false],
    ['nine-digit NPI', { npi: '123456789' }, false],
    ['bad e-mail', { email: 'awa@ecole' }, false],
  ])('step 1 %s', (_, change, expected) => expect(canGoToStep2({ ...identity, ...change })).toBe(expected));
  it.each([
    [{ educationLevel: 'master', diploma: 'Master', subjects: 'Maths', yearsOfExperience: '0' }, true],
    [{ educationLevel: 'master', diploma: 'Master', subjects: 'Maths', yearsOfExperience: '' }, false],
    [{ educationLevel: 'master', diploma: 'Master', subjects: 'Maths', yearsOfExperience: '2.5' }, false],
    [{ educationLevel: '', diploma: 'Master', subjects: 'Maths', yearsOfExperience: '3' }, false],
  ])('step 2 %j → %s', (q, expected) => expect(canSaveStep2(q)).toBe(expected));
  const noContract = { contractType: '' as const, salary: '', paidMonths: [], startDate: '2026-01-01' };
  // The search shows the identifier typed and the other one masked: the body names the account by the typed one.
  it.each([
    ['by NPI', '1234567890', { firstname: 'Awa', lastname: 'Dossou', email: 'a***@e***.bj', npi: '1234567890' }, { npi: '1234567890' }],
    ['by e-mail', ' Awa@Ecole.bj ', { firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj', npi: '12******90' }, { email: 'awa@ecole.bj' }],
  ])('an existing user found %s is registered with his profile or the defaults, phone without 229', (_, typed, found, identifier) => {
    const body = existingUserBody({ ...found, phone: '2290197000000', teacherProfile: null }, noContract, typed);
    expect(body).toEqual({
      firstname: 'Awa',
      lastname: 'Dossou',
      ...identifier,
      phone: '0197000000',
      educationLevel: 'bac',
      diploma: '-',
      subjects: '-',
      yearsOfExperience: 0,
    });
  });
  it.each([
    [{ emailEditable: true }, ['ROLE_SECRETARY'], true],
    [{ emailEditable: false }, ['ROLE_DIRECTOR'], false],
    [{ emailEditable: false }, ['ROLE_ADMIN'], true],
    [{}, undefined, true],
  ])('e-mail editable for %j and roles %j: %s', (teacher, roles, expected) => expect(canEditEmail(teacher, roles)).toBe(expected));
  it('names the typed subjects missing from the catalogue', () => {
    expect(unknownSubjectsText([])).toBeNull();
    expect(unknownSubjectsText(['Cuisine'])).toBe("Matière absente du catalogue : Cuisine. Choisissez les matières de l'enseignant avec le bouton « Matières ».");
    expect(unknownSubjectsText(['Cuisine', 'Chant'])).toBe("Matières absentes du catalogue : Cuisine, Chant. Choisissez les matières de l'enseignant avec le bouton « Matières ».");
  });
});

describe('assignments', () => {
  const form = { ...emptyAssignment, classroomId: 'c1', courseId: 'k1', dayOfWeek: '2', startTime: '08:00', endTime: '10:00' };
  it.each([
    ['whole class', {}, false, {}],
    ['a group', { groupId: 'g1', jointClassroomIds: ['c2'] }, false, { groupId: 'g1' }],
    ['joint classes', { jointClassroomIds: ['c2', 'c3'] }, false, { jointClassroomIds: ['c2', 'c3'] }],
    ['hourly teacher with a rate', { hourlyRate: '3500' }, true, { hourlyRate: 3500 }],
    ['permanent teacher never sends a rate', { hourlyRate: '3500' }, false, {}],
    ['hourly teacher without a rate', { hourlyRate: '' }, true, {}],
  ])('%s', (_, change, hourly, extra) => {
    expect(assignmentBody('m1', { ...form, ...change }, hourly)).toEqual({
      membershipId: 'm1',
      classroomId: 'c1',
      courseId: 'k1',
      dayOfWeek: 2,
      startTime: '08:00',
      endTime: '10:00',
      ...extra,
    });
  });
  it.each([
    ['6e', '2500'],
    ['tle', ''],
    [null, ''],
  ])('default rate of level %s is %j', (level, rate) => expect(defaultRateFor(level, [{ level: '6e', rate: 2500 }])).toBe(rate));
  it('delete texts name the joint classes', () => {
    expect(deleteSlotText({ classroom: { fullName: '6e A' }, joint: { with: [{ fullName: '6e B' }, { fullName: '6e C' }], isGuest: false } })).toBe(
      "Ce créneau est le créneau principal d'un cours commun avec 6e B, 6e C. Le supprimer retirera aussi le cours de l'emploi du temps de ces classes. Cette action est irreversible.",
    );
    expect(deleteSlotText({ classroom: { fullName: '6e B' }, joint: { with: [{ fullName: '6e A' }], isGuest: true } })).toBe(
      "Ce créneau fait partie d'un cours commun : seule la classe 6e B sera retirée du cours. Cette action est irreversible.",
    );
    expect(deleteSlotText({ classroom: { fullName: '6e A' }, joint: null })).toBe('Etes-vous sur de vouloir supprimer cette affectation ? Cette action est irreversible.');
  });
  it.each([
    ['3000.00', '3\u202F000 FCFA/h'],
    ['2500.5', '2\u202F500,5 FCFA/h'],
    [null, '-'],
  ])('rate %j reads %j', (rate, text) => expect(hourlyRateText(rate)).toBe(text));
});

it('application counters total the three statuses', () => {
  expect(applicationCounters({ pending: 3, approved: 1, rejected: 2 })).toEqual({ all: 6, pending: 3, approved: 1, rejected: 2 });
  expect(applicationCounters(undefined)).toEqual({ all: 0, pending: 0, approved: 0, rejected: 0 });
});
