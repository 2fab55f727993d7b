import { queryOptions, useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { listAcademicYears } from './academicYears.service';
import { defaultAcademicYear } from './academicYears';
import type { AcademicYear } from './types';

export const academicYearKeys = {
  all: ['academic-years'] as const,
};

export function academicYearsQuery() {
  return queryOptions({
    queryKey: academicYearKeys.all,
    queryFn: () => listAcademicYears(),
    select: (answer) => answer.items ?? [],
  });
}

/**
 * The year a view works on: local to the view, defaulting to the year in progress once the list arrives;
 * none when the list is empty.
 */
export function useAcademicYear() {
  const { data: years = [], isLoading } = useQuery(academicYearsQuery());
  const [yearId, setYearId] = useState<string | undefined>();
  useEffect(() => {
    if (yearId === undefined) {
      const fallback = defaultAcademicYear(years);
      if (fallback) setYearId(fallback.id);
    }
  }, [years, yearId]);
  const year: AcademicYear | undefined = years.find((y) => y.id === yearId);
  return { years, yearId, year, setYearId, isLoading };
}
