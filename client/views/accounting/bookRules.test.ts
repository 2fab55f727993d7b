import { describe, expect, it } from 'vitest';
import { donationBody, donationError, executionPercent, groupLinesByRubric, recetteBody, recetteError, type DonationDraft, type RecetteDraft } from './bookRules';

const recette: RecetteDraft = {
  type: 'vente', label: 'Vente', amount: '1000', date: '2026-11-02', method: null, reference: '', notes: '',
  budgetLineId: null, operationAccountId: null, treasuryAccountId: null, clientId: 'c1', donorId: null,
};
const donation: DonationDraft = {
  beneficiaryType: 'company', companyName: 'Lumière', firstname: 'Reste', lastname: 'Ancien', phone: '', email: '', address: '',
  idNumber: '', purpose: 'Soutien', amount: '5000', date: '2026-11-02', method: null, reference: '', notes: '',
  budgetLineId: null, operationAccountId: null, treasuryAccountId: null,
};

describe('revenue form', () => {
  it('switching a sale to a gift keeps the client in the form, sends none and asks for a donor', () => {
    const gift = { ...recette, type: 'don' as const };
    expect(recetteError(gift)).toBe('Sélectionnez un donateur pour un don');
    expect(recetteBody({ ...gift, donorId: 'd1' })).toMatchObject({ clientId: null, donorId: 'd1' });
  });
  it('an emptied amount counts as 0 and fails the amount rule; checks come in the form order', () => {
    expect(recetteError({ ...recette, amount: '' })).toBe('Le montant doit être supérieur à 0');
    expect(recetteError({ ...recette, label: ' ', amount: '' })).toBe('Le libellé est requis');
  });
});

describe('donation form', () => {
  it('a company keeps no stale first or last name', () => {
    expect(donationError(donation)).toBeNull();
    expect(donationBody(donation)).toMatchObject({ beneficiaryName: 'Lumière', beneficiaryFirstname: null, beneficiaryLastname: null });
  });
  it('a person needs both names; checks in the form order', () => {
    expect(donationError({ ...donation, beneficiaryType: 'parent', lastname: '' })).toBe('Le nom et le prénom du bénéficiaire sont requis');
    expect(donationError({ ...donation, companyName: '', purpose: '' })).toBe('La raison sociale du bénéficiaire est requise');
  });
});

describe('budget', () => {
  it('groups rubrics A, B, A into A (two lines) then B, lines without rubric last under "Sans rubrique"', () => {
    const line = (id: string, rubric: string | null) => ({ id, rubric: rubric ? { name: rubric } : null });
    const groups = groupLinesByRubric([line('1', 'A'), line('2', 'B'), line('3', 'A'), line('4', null)]);
    expect(groups.map((g) => [g.rubric, g.lines.map((l) => l.id)])).toEqual([['A', ['1', '3']], ['B', ['2']], ['Sans rubrique', ['4']]]);
  });
  it('gives 0% when nothing is planned', () => {
    expect(executionPercent(5000, 0)).toBe(0);
    expect(executionPercent(1, 3)).toBe(33);
  });
});
