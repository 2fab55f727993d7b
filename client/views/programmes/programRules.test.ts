import { describe, expect, it } from 'vitest';
import { changedDescription, parseDuration, renamedTitle } from './programRules';

describe('programme editor rules', () => {
  it.each([
    ['0', null],
    ['-3', null],
    ['2.5', 2],
    ['', null],
    ['abc', null],
    [' 12 ', 12],
  ])('reads the duration %j as %j', (typed, expected) => {
    expect(parseDuration(typed)).toBe(expected);
  });

  it.each([
    ['Chapitre 1', 'Chapitre 1', null],
    ['   ', 'Chapitre 1', null],
    ['  Chapitre 2 ', 'Chapitre 1', 'Chapitre 2'],
  ])('renames %j over %j as %j', (typed, current, expected) => {
    expect(renamedTitle(typed, current)).toBe(expected);
  });

  it('sends a description only when it changed beyond surrounding blanks', () => {
    expect(changedDescription('  Objectifs  ', 'Objectifs')).toBeNull();
    expect(changedDescription('   ', null)).toBeNull();
    expect(changedDescription('', 'Objectifs')).toEqual({ description: null });
    expect(changedDescription(' Nouveaux objectifs', 'Objectifs')).toEqual({ description: 'Nouveaux objectifs' });
  });
});
