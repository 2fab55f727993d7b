import { describe, expect, it } from 'vitest';
import { emptyEmployeeForm, employeeBody, employeeFormError, firstOperationError, instalmentPreview, type OperationForm } from './hrRules';
import { hrKinds, periodLabel } from './hrKinds';

const operation: OperationForm = {
  beneficiary: 'employee:4',
  amount: '1500',
  mois: '3',
  annee: '2027',
  date: '2027-01-15',
  treasuryAccountId: '1',
  nombreEcheances: '3',
  type: 'ponctuel',
  reason: 'Rendement',
  isTaxable: false,
  observations: '  ',
};

describe('loan instalment preview', () => {
  it.each([
    ['100000', '3', 33334],
    ['10', '7', 2],
    ['90000', '3', 30000],
    ['abc', '2', 0],
    ['100000', '0', null],
    ['100000', '', null],
    ['100000', 'x', null],
  ])('%s in %s instalments', (amount, count, expected) => {
    expect(instalmentPreview(amount, count)).toBe(expected);
  });
});

describe('operation forms stop at their first failing rule', () => {
  it.each([
    ['no beneficiary', { beneficiary: '' }, 'prets', 'Le bénéficiaire est requis'],
    ['unreadable amount', { amount: 'douze' }, 'accomptes', 'Le montant doit être supérieur à 0'],
    ['amount before instalments', { amount: '0', nombreEcheances: '0' }, 'prets', 'Le montant doit être supérieur à 0'],
    ['instalments before treasury', { nombreEcheances: '0', treasuryAccountId: null }, 'prets', "Le nombre d'échéances doit être supérieur à 0"],
    ['no treasury account', { treasuryAccountId: null }, 'avances', 'Le mode de paiement est requis'],
    ['oppositions need no treasury account', { treasuryAccountId: null }, 'oppositions', null],
    ['blank bonus reason', { reason: '   ' }, 'primes', 'Le motif de la prime est requis'],
  ] as const)('%s', (_, change, kind, expected) => {
    expect(firstOperationError({ ...operation, ...change }, hrKinds[kind].form.rules)).toBe(expected);
  });

  it('sends numbers, the beneficiary split, and null for blank observations', () => {
    expect(hrKinds.prets.body(operation)).toEqual({
      beneficiaryType: 'employee',
      beneficiaryId: '4',
      amount: 1500,
      observations: null,
      date: '2027-01-15',
      treasuryAccountId: '1',
      nombreEcheances: 3,
      premierPaiementMois: 3,
      premierPaiementAnnee: 2027,
    });
  });
});

describe('employee form', () => {
  const filled = { ...emptyEmployeeForm, firstname: ' Awa ', lastname: 'Dossou', position: 'Gardienne', taxRate: '5,5' };

  it('sends the rate only when taxable, and 0 for an empty rate', () => {
    expect(employeeBody({ ...filled, isTaxable: false }).taxRate).toBeNull();
    expect(employeeBody({ ...filled, isTaxable: true }).taxRate).toBe(5.5);
    expect(employeeBody({ ...filled, isTaxable: true, taxRate: '' }).taxRate).toBe(0);
  });

  it('needs a CNSS number when registered and forgets it when not', () => {
    expect(employeeFormError({ ...filled, isCnssRegistered: true, cnssNumber: ' ' })).toBe("Le numéro CNSS est requis lorsque l'employé est inscrit à la CNSS");
    expect(employeeBody({ ...filled, isCnssRegistered: false, cnssNumber: 'CN-1' }).cnssNumber).toBeNull();
    expect(employeeFormError({ ...filled, firstname: ' ' })).toBe('Le prénom et le nom sont requis');
    expect(employeeFormError({ ...filled, position: '' })).toBe('Le poste est requis');
  });

  it('reads the salary as whole francs, 0 when empty', () => {
    expect(employeeBody({ ...filled, baseSalary: '' }).baseSalary).toBe(0);
    expect(employeeBody({ ...filled, baseSalary: '65000' }).baseSalary).toBe(65000);
    expect(employeeBody(filled).firstname).toBe('Awa');
  });
});

it('names payslip periods', () => {
  expect(periodLabel(8, 2027)).toBe('Août 2027');
  expect(periodLabel(null, 2027)).toBe('—');
});
