import { describe, expect, it } from 'vitest';
import { batchError, paymentError } from './ExpenseDialogs';
import { missionError } from './MissionDialog';
import { matchesParty } from './PartyDirectoryPage';
import type { Party } from './directory.types';

const block = (patch: Partial<{ product: string; supplierId: string | null; quantity: string; unitPrice: string }> = {}) => ({ product: 'Ramettes', supplierId: 's1', quantity: '1', unitPrice: '100', ...patch });

describe('batch entry', () => {
  it.each([
    [[block({ product: ' ' })], 'le nom du produit ou service est requis'],
    [[block(), block({ product: '' })], 'Ligne 2 : le nom du produit ou service est requis'],
    [[block({ supplierId: null }), block()], 'Ligne 1 : sélectionnez un fournisseur'],
    [[block(), block(), block({ quantity: '0' })], 'Ligne 3 : la quantité doit être supérieure à 0'],
    [[block({ unitPrice: '0' })], 'le prix unitaire doit être supérieur à 0'],
    [[block(), block()], null],
  ])('refuses the first faulty block', (blocks, expected) => {
    expect(batchError(blocks)).toBe(expected);
  });
});

describe('paying an expense', () => {
  const aib = (amount: string) => ({ on: true, amount, rate: '' });
  const off = { on: false, amount: '999999', rate: '' };
  const base = { amount: 5000, remaining: 5000, treasuryAccountId: 't1', withheld: off, invoiced: off };
  it.each([
    [{ amount: 0 }, 'Le montant payé doit être supérieur à 0'],
    [{ amount: 5001 }, 'Le montant dépasse le reste à payer'],
    [{ treasuryAccountId: null }, 'Sélectionnez la méthode de paiement (compte de trésorerie)'],
    [{ withheld: aib('5001') }, "L'AIB prélevée par l'école dépasse le paiement"],
    [{ invoiced: aib('5001') }, "L'AIB prélevée par le fournisseur dépasse le paiement"],
    [{ withheld: aib('5000') }, null],
    [{}, null],
  ])('checks in order: %o', (patch, expected) => {
    expect(paymentError({ ...base, ...patch })).toBe(expected);
  });
});

describe('mission form', () => {
  const mission = { missionary: { type: 'employee' as const, id: 'e1' }, object: 'Formation', location: 'Parakou', departureDate: '2026-11-10', returnDate: '2026-11-10', costs: ['0', '0', '0', '500'] as [string, string, string, string] };
  it.each([
    [{}, null],
    [{ missionary: null }, 'Le missionnaire est requis'],
    [{ returnDate: '2026-11-09' }, 'La date de retour doit être postérieure ou égale à la date de départ'],
    [{ costs: ['0', '0', '0', '0'] }, 'Le total des frais doit être supérieur à 0'],
  ])('checks %o', (patch, expected) => {
    expect(missionError({ ...mission, ...patch } as typeof mission)).toBe(expected);
  });
});

describe('directory search', () => {
  const party: Party = { id: '1', name: 'Librairie', personType: 'legal', personTypeLabel: 'Personne morale', phone: '0197112233', email: null, address: null, taxId: 'IFU-55', isActive: true };
  it('finds a party by its phone, e-mail or IFU even when the name does not match', () => {
    expect(matchesParty(party, ' 97 ')).toBe(true);
    expect(matchesParty(party, 'ifu-55')).toBe(true);
    expect(matchesParty(party, 'papeterie')).toBe(false);
  });
});
