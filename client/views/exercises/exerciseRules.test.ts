import { describe, expect, it } from 'vitest';
import { changedLines, completionLines, completionRate, counterText, defaultPeriod, isDue, setAll, toggleLine } from './exerciseRules';

const lines = completionLines([
  { studentId: 's1', lastname: 'A', firstname: 'a', isCompleted: true, comment: 'Bien' },
  { studentId: 's2', lastname: 'B', firstname: 'b', isCompleted: false, comment: null },
  { studentId: 's3', lastname: 'C', firstname: 'c', isCompleted: true, comment: null },
]);

describe('exercise rules', () => {
  it.each([
    [2, 3, 67],
    [7, 9, 78],
    [0, 0, 0],
  ])('%i of %i done is %i%%', (done, total, rate) => {
    expect(completionRate(done, total)).toBe(rate);
  });

  it('shows an exercise due today in red from midnight at the school (UTC+1)', () => {
    expect(isDue('2027-02-03', new Date('2027-02-02T22:59:00Z'))).toBe(false);
    expect(isDue('2027-02-03', new Date('2027-02-02T23:00:00Z'))).toBe(true);
    expect(isDue(null)).toBe(false);
  });

  it('chooses the current period, else the first, else none', () => {
    const periods = [{ id: 'p1' }, { id: 'p2' }];
    expect(defaultPeriod({ periods, currentPeriodId: 'p2' })).toBe('p2');
    expect(defaultPeriod({ periods, currentPeriodId: null })).toBe('p1');
    expect(defaultPeriod({ periods: [] })).toBe('');
  });

  it('sends every student as not done after "Tout cocher" then "Tout décocher"', () => {
    const after = setAll(setAll(lines, true), false);
    expect(changedLines(after)).toEqual([
      { studentId: 's1', isCompleted: false, comment: 'Bien' },
      { studentId: 's2', isCompleted: false, comment: null },
      { studentId: 's3', isCompleted: false, comment: null },
    ]);
    expect(counterText(after)).toEqual({ done: '0/3 fait', changes: '3 modifications' });
  });

  it('sends only the lines toggled', () => {
    const after = toggleLine(lines, 's2');
    expect(changedLines(after)).toEqual([{ studentId: 's2', isCompleted: true, comment: null }]);
    expect(counterText(after)).toEqual({ done: '3/3 faits', changes: '1 modification' });
  });
});
