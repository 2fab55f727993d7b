import { describe, expect, it } from 'vitest';
import { categorySlugFromName, parseTestSample, toDisplayFormula, toStoredFormula } from './formulaText';
import { acceptGradeText, averageTone, rankStudents } from './gradeRules';

describe('formula words', () => {
  it('translates whole upper-case words only', () => {
    expect(toStoredFormula('MOY(TOUT) + nb')).toBe('AVG(ALL) + nb');
    expect(toStoredFormula('MOYENNE + NB(devoir) + SOMME(x)*CHAQUE(y)')).toBe('MOYENNE + COUNT(devoir) + SUM(x)*EACH(y)');
    expect(toStoredFormula('éMOY(x)')).toBe('éAVG(x)');
    expect(toDisplayFormula('(AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir))')).toBe('(MOY(interro) + CHAQUE(devoir)) / (1 + NB(devoir))');
    expect(toDisplayFormula('AVG_2 + ALL')).toBe('AVG_2 + TOUT');
  });

  it('makes slugs from names', () => {
    expect(categorySlugFromName('Devoir surveillé n°2')).toBe('devoir_surveille_n_2');
    expect(categorySlugFromName('  Interrogation ')).toBe('interrogation');
    expect(categorySlugFromName('Évaluation — écrite!')).toBe('evaluation_ecrite');
  });

  it('reads test samples', () => {
    expect(parseTestSample('12, abc, 15')).toEqual([12, 15]);
    expect(parseTestSample('12,5')).toEqual([12, 5]);
    expect(parseTestSample('9.75x, 3')).toEqual([9.75, 3]);
    expect(parseTestSample('')).toEqual([]);
  });
});

describe('grade entry', () => {
  it('accepts grades keystroke by keystroke', () => {
    const typed = (steps: string[], max: number) => steps.map((t) => acceptGradeText(t, max));
    expect(typed(['1', '10', '105'], 10)).toEqual([true, true, false]);
    expect(typed(['9', '9.', '9.7', '9.75', '9.755'], 10)).toEqual([true, true, true, true, false]);
    for (const bad of ['-1', '1,5', '1e2', '1.2.3', '+3', ' 4']) expect(acceptGradeText(bad, 20)).toBe(false);
    expect(acceptGradeText('', 20)).toBe(true);
  });

  it('ranks by position, equal averages in the server order, then the rest by name', () => {
    const s = (lastname: string, average: number | null) => ({ studentId: lastname, lastname, firstname: '', average, gradesCount: 1 });
    const ranked = rankStudents([s('Zinsou', null), s('Adjo', 12.5), s('Bada', 14), s('Cakpo', 12.5), s('Ahoua', null)]);
    expect(ranked.map((r) => [r.lastname, r.rank])).toEqual([
      ['Bada', 1],
      ['Adjo', 2],
      ['Cakpo', 3],
      ['Ahoua', null],
      ['Zinsou', null],
    ]);
  });

  it('colours averages against the passing grade', () => {
    expect(averageTone(9.99, null)).toBe('fail');
    expect(averageTone(10, null)).toBe('pass');
    expect(averageTone(5, 5)).toBe('pass');
    expect(averageTone(null, 10)).toBe('none');
  });
});
