import { describe, expect, it } from 'vitest';
import { classLevelGroups, classListFileName, groupOptionLabel, rowNumber, schoolListFileName, sectionOptionLabel } from './studentRules';
import { foundNumber, linkedParentsText, shownEmail, smartphoneChoice, smartphoneValue } from './parentRules';
import { parentFormErrors } from './NewParentDialog';

describe('student list rules', () => {
  const classes = [
    { id: '1', fullName: '6e B', level: '6e', levelLabel: 'Sixième', series: null, section: 'B' },
    { id: '2', fullName: 'Tle D', level: 'Tle', levelLabel: 'Terminale', series: 'D', section: null },
    { id: '3', fullName: '6e A', level: '6e', levelLabel: 'Sixième', series: null, section: 'A' },
    { id: '4', fullName: '6e', level: '6e', levelLabel: 'Sixième', series: null, section: null },
  ];

  it('groups classes by level and series in order of first appearance, sections sorted with none first', () => {
    const groups = classLevelGroups(classes);
    expect(groups.map((g) => [g.key, groupOptionLabel(g)])).toEqual([
      ['6e__', 'Sixième (3 groupes)'],
      ['Tle__D', 'Terminale D'],
    ]);
    expect(groups[0].classrooms.map(sectionOptionLabel)).toEqual(['6e', 'Groupe A', 'Groupe B']);
  });

  it.each([
    [1, 20, 0, 1],
    [3, 20, 0, 41],
    [2, 50, 4, 55],
  ])('page %i of %i rows: row %i is numbered %i', (page, size, index, n) => expect(rowNumber(page, size, index)).toBe(n));

  it.each([
    ['6e  A', 'liste-eleves-6e-a.pdf'],
    ['CM1/CM2', 'liste-eleves-cm1-cm2.pdf'],
    ['', 'liste-eleves-classe.pdf'],
  ])('class file name of "%s"', (name, file) => expect(classListFileName(name)).toBe(file));

  it('school file name folds accents and falls back to "ecole"', () => {
    expect(schoolListFileName('Collège Les Lauriers')).toBe('liste-eleves-college-les-lauriers.csv');
    expect(schoolListFileName(undefined)).toBe('liste-eleves-ecole.csv');
  });
});

describe('parent rules', () => {
  it.each([
    [true, 'yes'],
    [false, 'no'],
    [null, 'unknown'],
  ] as const)('flag %s is shown as %s and sent back unchanged', (flag, choice) => {
    expect(smartphoneChoice(flag)).toBe(choice);
    expect(smartphoneValue(choice)).toBe(flag);
  });

  it('hides the service domain addresses in the details only', () => {
    expect(shownEmail('parent-123@norbela.local')).toBe('-');
    expect(shownEmail('parent@exemple.bj')).toBe('parent@exemple.bj');
    expect(shownEmail(null)).toBe('-');
  });

  it('names the found student and his parents', () => {
    expect(foundNumber({ idNumber: null, educmasterNumber: 'EM1' })).toBe('EM1');
    expect(foundNumber({ idNumber: '', educmasterNumber: null })).toBe('sans matricule');
    expect(linkedParentsText([{ lastname: 'KORA', firstname: 'Luc' }, { lastname: 'SAGBO', firstname: '' }])).toBe('KORA Luc, SAGBO');
  });

  it('checks the parent fields as typed', () => {
    const ok = { npi: '1234567890', lastname: 'Ko', firstname: 'Lu', phone: '019700', email: '', smartphone: 'no' as const };
    expect(parentFormErrors(ok)).toEqual({});
    expect(parentFormErrors({ ...ok, npi: '123456789', lastname: ' K', email: 'x@y', smartphone: '' })).toEqual({
      npi: 'Le NPI doit contenir exactement 10 chiffres',
      email: 'Email invalide',
      smartphone: 'Veuillez indiquer si le parent possède un smartphone',
    });
  });
});
