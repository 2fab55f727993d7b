import { describe, expect, it } from 'vitest';
import { draftFromFee, draftIsValid, feeSumError, feesPayload, visibleGroups, withInstallmentCount } from './feeRules';
import { activeTabCode, orderedTabs, settingsTabs } from './settingsTabs';
import { bankAccountBody, switchSavesAtOnce, toggleExpanded } from './providerRules';
import { settingsForm } from './registration/RegistrationSettingsCard';
import type { ClassroomFee } from './settings.types';

const fee = (over: Partial<ClassroomFee>): ClassroomFee => ({
  classroomId: 'c1',
  classroomFullName: '6e A',
  level: '6e',
  registrationFee: null,
  tuitionFee: null,
  installments: [],
  firstInstallmentMandatory: false,
  firstInstallmentFor: 'all',
  ...over,
});

describe('classroom fees', () => {
  it.each([
    ['100000', [40000, 40000], 'La somme des tranches (80\u202F000 FCFA) ne correspond pas aux frais de scolarite (100\u202F000 FCFA) pour 6e A'],
    ['', [40000, 40000], null],
    ['80000', [40000, 40000], null],
  ])('tuition "%s" with %j', (tuition, amounts, message) => {
    const d = { ...withInstallmentCount(draftFromFee(fee({})), amounts.length), tuitionFee: tuition };
    d.installments = d.installments.map((x, i) => ({ ...x, amount: String(amounts[i]) }));
    expect(feeSumError([d])).toBe(message);
  });

  it('checks hidden classrooms too and names "une classe" without a name', () => {
    const hidden = draftFromFee(fee({ level: 'BTS1', classroomFullName: '', tuitionFee: 10, installments: [{ number: 1, amount: 5, label: '', dueDate: null }] }));
    expect(visibleGroups([hidden])).toEqual([]);
    expect(feeSumError([hidden])).toMatch(/pour une classe$/);
  });

  it('lowering the count keeps the first instalment; raising adds an empty default one', () => {
    const loaded = draftFromFee(fee({ installments: [1, 2, 3].map((n) => ({ number: n, amount: n * 100, label: `T${n}`, dueDate: '2026-11-0' + n })) }));
    const one = withInstallmentCount(loaded, 1);
    expect(one.installments).toEqual([{ amount: '100', label: 'T1', dueDate: '2026-11-01' }]);
    expect(withInstallmentCount(one, 2).installments[1]).toEqual({ amount: '', label: 'Tranche 2', dueDate: '' });
  });

  it('sends a classroom without instalments as null, not mandatory, for all', () => {
    const d = { ...withInstallmentCount(draftFromFee(fee({ tuitionFee: 5000 })), 0), firstInstallmentMandatory: true, firstInstallmentFor: 'new_only' as const };
    expect(feesPayload([d])).toEqual([{ classroomId: 'c1', tuitionFee: 5000, registrationFee: 0, installments: null, firstInstallmentMandatory: false, firstInstallmentFor: 'all' }]);
  });

  it('sends instalments with positions, default labels and null dates', () => {
    const d = { ...withInstallmentCount(draftFromFee(fee({ tuitionFee: 300 })), 2), firstInstallmentMandatory: true, firstInstallmentFor: 'new_only' as const };
    d.installments[0].amount = '100';
    d.installments[1] = { amount: '200', label: '', dueDate: '2026-12-01' };
    expect(feesPayload([d])[0]).toMatchObject({
      installments: [
        { number: 1, amount: 100, label: 'Tranche 1', dueDate: null },
        { number: 2, amount: 200, label: 'Tranche 2', dueDate: '2026-12-01' },
      ],
      firstInstallmentMandatory: true,
      firstInstallmentFor: 'new_only',
    });
  });

  it.each([
    ['-5', false],
    ['1.5', false],
    ['', true],
    ['0', true],
  ])('fee text "%s" valid: %s', (text, valid) => {
    expect(draftIsValid({ ...draftFromFee(fee({})), tuitionFee: text })).toBe(valid);
  });

  it('groups by cycle in the fixed order with the classroom order kept', () => {
    const drafts = [fee({ classroomId: 'a', level: 'Tle' }), fee({ classroomId: 'b', level: 'CM1' }), fee({ classroomId: 'c', level: 'CP' })].map(draftFromFee);
    expect(visibleGroups(drafts).map((g) => [g.label, g.indexes])).toEqual([['Primaire', [1, 2]], ['Lycee', [0]]]);
  });
});

describe('settings page rules', () => {
  it.each([
    ['fees', 'fees'],
    ['zzz', 'registrations'],
    [null, 'registrations'],
    ['payments', 'payments'],
  ])('tab=%s opens %s', (value, code) => {
    expect(activeTabCode(value)).toBe(code);
  });

  it('orders tabs by their position, whatever the order of the lines', () => {
    const mine = settingsTabs.filter((t) => ['registrations', 'fees', 'payments'].includes(t.code));
    const lines = [mine[2], { code: 'series', label: 'Séries / Filières', order: 20, component: () => null }, mine[1], mine[0]];
    expect(orderedTabs(lines).map((t) => t.code)).toEqual(['registrations', 'series', 'fees', 'payments']);
    expect(orderedTabs().map((t) => t.label).slice(0, 1)).toEqual(['Inscriptions']);
  });

  it('shows stored date-times by their first 16 characters', () => {
    expect(settingsForm({ id: 's', onlineRegistrationEnabled: true, preRegistrationRequired: true, accountingEnabled: false, registrationStartAt: '2026-09-01T08:00:00', registrationEndAt: null }).registrationStartAt).toBe('2026-09-01T08:00');
  });

  it.each([
    [{}, true],
    [{ key: { label: 'Clé', required: true, type: 'password' } }, false],
  ])('a switch with fields %j saves at once: %s', (configFields, atOnce) => {
    expect(switchSavesAtOnce({ configFields, hasRequiredConfig: false })).toBe(atOnce);
  });

  it('expands at most one provider and trims bank accounts', () => {
    expect(toggleExpanded('a', 'b')).toBe('b');
    expect(toggleExpanded('b', 'b')).toBeNull();
    expect(bankAccountBody({ bankName: ' BOA ', accountName: 'Lauriers', accountNumber: ' 123 ', iban: ' ', bic: 'X' })).toEqual({ bankName: 'BOA', accountName: 'Lauriers', accountNumber: '123', bic: 'X' });
    expect(bankAccountBody({ bankName: ' ', accountName: 'L', accountNumber: '1', iban: '', bic: '' })).toBeNull();
  });
});
