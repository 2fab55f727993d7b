import type { AcademicYear } from './types';

/** The year in progress, else the first of the list, else none. */
export function defaultAcademicYear(years: readonly AcademicYear[] | null | undefined): AcademicYear | undefined {
  if (!years?.length) return undefined;
  return years.find((y) => y.inProgress) ?? years[0];
}

/** "2025-2026", with " (en cours)" for the year in progress. */
export function academicYearOptionLabel(year: AcademicYear): string {
  return `${year.startYear}-${year.endYear}${year.inProgress ? ' (en cours)' : ''}`;
}
