import { describe, expect, it } from 'vitest';
import { buildColumnMapping, buildValueOverrides, dimensionValues, dimensionsToShow, headersToReview, isCsvFileName, isSuggested, isYesValue, summaryBadges } from './importRules';
import type { ImportDimension, ImportHeader } from './imports.types';

const headers: ImportHeader[] = [
  { raw: 'Nom', column: 'nom', origin: 'exact' },
  { raw: 'Prenom', column: 'prenoms', origin: 'ai' },
  { raw: 'Classe élève', column: null, origin: 'unmapped' },
];

const dim = (column: string, over: Partial<ImportDimension> = {}): ImportDimension => ({
  column,
  label: column,
  hint: '',
  kind: 'choice',
  pending: [],
  overrides: {},
  suggested: {},
  candidates: [],
  ...over,
});

describe('import rules', () => {
  it('accepts csv and txt whatever their case, refuses the rest', () => {
    const cases: [string, boolean][] = [
      ['eleves.csv', true],
      ['eleves.TXT', true],
      ['archive.2026.CSV', true],
      ['eleves.xlsx', false],
      ['eleves', false],
      ['csv', false],
    ];
    for (const [name, ok] of cases) expect(isCsvFileName(name), name).toBe(ok);
  });

  it('reads yes values', () => {
    for (const v of [' Oui ', 'X', '1', 'vrai', 'y']) expect(isYesValue(v), v).toBe(true);
    for (const v of ['non', '', 'peut-être', undefined, 1]) expect(isYesValue(v), String(v)).toBe(false);
  });

  it('builds the whole column mapping around the changed header', () => {
    expect(headersToReview(headers).map((h) => h.raw)).toEqual(['Prenom', 'Classe élève']);
    // "Ignorer" on a guessed header removes it; a column for an unmapped header adds it.
    expect(buildColumnMapping(headers, 'Prenom', null)).toEqual({ Nom: 'nom' });
    expect(buildColumnMapping(headers, 'Classe élève', 'classe')).toEqual({ Nom: 'nom', Prenom: 'prenoms', 'Classe élève': 'classe' });
  });

  it('builds every dimension\u2019s overrides, the changed value trimmed or removed', () => {
    const dims = [dim('classe', { overrides: { '6eme A': '6e A' } }), dim('date_naissance', { kind: 'date', overrides: { '31/02/2013': '28/02/2013' } })];
    expect(buildValueOverrides(dims, 'date_naissance', '31/02/2013', '  ')).toEqual({ classe: { '6eme A': '6e A' }, date_naissance: {} });
    expect(buildValueOverrides(dims, 'classe', 'CM 2', ' CM2 ')).toEqual({ classe: { '6eme A': '6e A', 'CM 2': 'CM2' }, date_naissance: { '31/02/2013': '28/02/2013' } });
  });

  it('lists pending values then overridden ones, and marks the server\u2019s proposals', () => {
    const d = dim('classe', { pending: ['X'], overrides: { Y: 'CM2', X: 'CM1' }, suggested: { Y: 'CM2', X: 'CE1' } });
    expect(dimensionValues(d)).toEqual(['X', 'Y']);
    expect(isSuggested(d, 'Y')).toBe(true);
    expect(isSuggested(d, 'X')).toBe(false);
    expect(dimensionsToShow([dim('a'), d]).map((x) => x.column)).toEqual(['classe']);
  });

  it('shows the kind badges only above zero', () => {
    const summary = { total: 4, valid: 3, errors: 1, duplicatesInFile: 0, withCourses: 2, withContract: 0 };
    expect(summaryBadges('teachers', summary).map((b) => b.text)).toEqual(['4 ligne(s)', '3 valide(s)', '1 en erreur', '2 avec matière(s)']);
  });
});
