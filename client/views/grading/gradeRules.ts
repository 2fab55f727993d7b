import type { StudentAverage } from './grading.types';

/** A typed grade is kept only when it is empty or digits with at most one point and two decimals, within the maximum. */
export function acceptGradeText(text: string, maxGrade: number): boolean {
  if (text === '') return true;
  if (!/^\d*(\.\d{0,2})?$/.test(text)) return false;
  return (gradeValue(text) ?? 0) <= maxGrade;
}

/** The value a typed text stands for: null when empty. */
export function gradeValue(text: string): number | null {
  if (text === '' || text === '.') return null;
  return Number(text);
}

/** Keys that mark a student absent from the grade field. */
export const ABSENCE_KEYS = new Set(['a', 'A']);

export interface RankedStudent extends StudentAverage {
  /** The line's position from 1, or null without an average. */
  rank: number | null;
}

/**
 * The ranking as shown: students with an average first, best first, equal averages in the server's order;
 * then those without, by last name in French collation. The rank is the line's position.
 */
export function rankStudents(students: StudentAverage[]): RankedStudent[] {
  const collator = new Intl.Collator('fr', { sensitivity: 'base' });
  const graded = students.map((s, index) => ({ s, index })).filter(({ s }) => s.average != null);
  graded.sort((a, b) => (b.s.average! - a.s.average!) || a.index - b.index);
  const others = students.filter((s) => s.average == null).sort((a, b) => collator.compare(a.lastname, b.lastname));
  return [...graded.map(({ s }, i) => ({ ...s, rank: i + 1 })), ...others.map((s) => ({ ...s, rank: null }))];
}

export type AverageTone = 'none' | 'pass' | 'fail';

/** Grey without an average, green from the passing grade (the policy's, else 10), red below. */
export function averageTone(average: number | null, passingGrade: number | null): AverageTone {
  if (average == null) return 'none';
  return average >= (passingGrade ?? 10) ? 'pass' : 'fail';
}

/** Two decimals with a decimal point, or "—". */
export const twoDecimals = (v: number | null | undefined) => (v == null ? '—' : v.toFixed(2));

export const notesLabel = (n: number) => `${n} ${n === 1 ? 'note' : 'notes'}`;
