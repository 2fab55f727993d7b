import { describe, expect, it } from 'vitest';
import { initialScheduleRows, resizeRows, emptyRow, scheduleBody, scheduleSumError, classRows } from './scheduleRules';
import { levelsOf, paymentReportFileName, progressCardText, progressListText, remainingText, operationsText } from './displayRules';
import { paymentErrors, pageCounters } from './paymentRules';
import { emptyRegistration, registrationBody, registrationErrors } from './registrationRules';

const inst = (amount: number, label = '', dueDate: string | null = null) => ({ amount, label, dueDate });

describe('custom schedule', () => {
  it.each([
    ['custom rows first', [inst(1000, 'A')], [inst(5, 'B')], ['A']],
    ['class rows when no custom', [], [inst(5, ''), inst(6, 'Solde')], ['Tranche 1', 'Solde']],
    ['one empty row when both are empty', [], [], ['Tranche 1']],
  ])('%s', (_, custom, fromClass, labels) => {
    expect(initialScheduleRows(custom, fromClass).map((r) => r.label)).toEqual(labels);
  });

  it('shows a zero amount as an empty field', () => {
    expect(initialScheduleRows([inst(0, 'X')], [])[0].amount).toBe('');
  });

  it.each([
    [[50000, 50000, 50000], 150000, null],
    [[50000, 50000, 40000], 150000, 'La somme des tranches (140\u202F000 FCFA) doit être égale aux frais de l\'élève (150\u202F000 FCFA).'],
    [[1, 2], 0, null],
  ])('rows %j for a fee of %i', (amounts, fee, message) => {
    const rows = amounts.map((a) => ({ amount: String(a), label: '', dueDate: '' }));
    expect(scheduleSumError(rows, fee)).toBe(message);
  });

  it('keeps the first k rows, pads with default labels, and sends only them', () => {
    const four = classRows([inst(1, 'T1', '2026-10-01'), inst(2), inst(3), inst(4)]);
    const two = resizeRows(four, 2, emptyRow);
    expect(scheduleBody(two, '  étalement ').installments).toEqual([
      { amount: 1, label: 'T1', dueDate: '2026-10-01' },
      { amount: 2, label: 'Tranche 2', dueDate: null },
    ]);
    expect(scheduleBody(two, '  étalement ').reason).toBe('étalement');
    expect(scheduleBody(two, '   ').reason).toBeNull();
    expect(resizeRows(two, 3, emptyRow)[2]).toEqual({ amount: '', label: 'Tranche 3', dueDate: '' });
  });
});

describe('display rules', () => {
  it.each([
    [66.6, '67%', '66.6%'],
    [100, '100%', '100%'],
  ])('progress %s is %s in the list and %s in the card', (p, list, card) => {
    expect(progressListText(p)).toBe(list);
    expect(progressCardText(p)).toBe(card);
  });

  it('shows "-" for no progress and a settled 0 for a credit', () => {
    expect(progressListText(null)).toBe('-');
    expect(remainingText(-5000)).toEqual({ text: '0', owes: false });
    expect(remainingText(25000)).toEqual({ text: '25\u202F000', owes: true });
  });

  it.each([
    ['6e  A', 'etat-paiement-6e-a.pdf'],
    ['CM1/CM2', 'etat-paiement-cm1-cm2.pdf'],
    ['Tle D:E', 'etat-paiement-tle-d-e.pdf'],
    ['Première  Année', 'etat-paiement-premiere-annee.pdf'],
    ['', 'etat-paiement-classe.pdf'],
    [null, 'etat-paiement-classe.pdf'],
  ])('report of "%s" is saved as %s', (name, file) => {
    expect(paymentReportFileName(name)).toBe(file);
  });

  it('counts operations and lists distinct levels in order', () => {
    expect([0, 1, 2].map(operationsText)).toEqual(['0 opération', '1 opération', '2 opérations']);
    expect(levelsOf([{ level: '6e', levelLabel: 'Sixième' }, { level: 'CM1', levelLabel: '' }, { level: '6e' }])).toEqual([
      { value: '6e', label: 'Sixième' },
      { value: 'CM1', label: 'CM1' },
    ]);
  });
});

describe('payment form', () => {
  it.each([
    ['', 'cash', 'Le montant doit etre superieur a 0'],
    ['0', 'cash', 'Le montant doit etre superieur a 0'],
    ['abc', 'cash', 'Montant requis'],
    ['25000', 'cash', undefined],
  ])('amount "%s" → %s', (amount, method, message) => {
    expect(paymentErrors({ amount, method }).amount).toBe(message);
  });

  it('requires a method', () => {
    expect(paymentErrors({ amount: '5', method: '' }).method).toBe('Methode de paiement requise');
  });

  it('direction counters cover the page, except the total', () => {
    const rows = [
      { status: 'completed', amount: 1000 },
      { status: 'pending', amount: 500 },
      { status: 'completed', amount: 2000 },
    ];
    expect(pageCounters(rows, 42)).toEqual({ total: 42, completed: 2, pending: 1, amount: 3000 });
  });
});

describe('new registration', () => {
  const student = { ...emptyRegistration, classroomId: 'c1', lastname: 'DOSSOU', firstname: 'Awa', birthAt: '2014-03-02', birthIn: ' Porto-Novo ' };

  it('ignores parent fields while the box is off, even invalid ones', () => {
    const v = { ...student, npiNumber: '12345', parentLastname: 'X' };
    expect(registrationErrors(v)).toEqual({});
    const body = registrationBody(v, 'y1');
    expect(body).toEqual({ yearId: 'y1', classroomId: 'c1', firstname: 'Awa', lastname: 'DOSSOU', birthIn: 'Porto-Novo', birthAt: '2014-03-02' });
  });

  it.each([
    ['npiNumber', '12345', 'Le NPI doit contenir exactement 10 chiffres'],
    ['parentLastname', ' A ', 'Le nom du parent est requis'],
    ['parentPhone', '12345 ', 'Le téléphone du parent est requis'],
    ['parentEmail', 'pas-un-mail', 'Email invalide'],
    ['parentHasSmartphone', '', 'Veuillez indiquer si le parent possède un smartphone'],
  ] as const)('with a parent, %s "%s" shows "%s"', (field, value, message) => {
    const v = { ...student, includeParent: true, npiNumber: '1234567890', parentLastname: 'Dossou', parentFirstname: 'Marc', parentPhone: '97000000', parentEmail: '', parentHasSmartphone: 'yes' as const, [field]: value };
    expect(registrationErrors(v)[field]).toBe(message);
  });

  it('sends the parent, trimmed, with the smartphone answer as a boolean', () => {
    const v = { ...student, includeParent: true, npiNumber: '1234567890', parentLastname: ' Dossou ', parentFirstname: 'Marc', parentPhone: ' 97000000 ', parentEmail: '', parentHasSmartphone: 'no' as const };
    expect(registrationBody(v, 'y1')).toMatchObject({ npiNumber: '1234567890', parentLastname: 'Dossou', parentPhone: '97000000', parentHasSmartphone: false });
    expect(registrationBody(v, 'y1')).not.toHaveProperty('parentEmail');
  });

  it('counts the student name as typed', () => {
    expect(registrationErrors({ ...student, lastname: ' A' }).lastname).toBeUndefined();
    expect(registrationErrors({ ...student, lastname: 'A' }).lastname).toBe('Le nom doit contenir au moins 2 caractères');
  });
});
