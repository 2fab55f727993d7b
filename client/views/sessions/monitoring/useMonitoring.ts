import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { getSelectedSchoolId, setSchoolId } from '@/core/context';
import { schoolToday } from '@/shared/format';
import { monitoringContextQuery, schoolSessionsQuery } from './monitoring.queries';
import { periodRange } from './periodRules';
import type { MonitoringFilterState } from './MonitoringFilters';

/** The school followed: the one chosen here, else the selected school when the context lists it, else the first. */
export function followedSchool(schools: Array<{ id: string }>, chosen: string | null, stored: string | null): string | undefined {
  if (chosen && schools.some((s) => s.id === chosen)) return chosen;
  if (stored && schools.some((s) => s.id === stored)) return stored;
  return schools[0]?.id;
}

/** The monitoring view's state: its context, school, filters and the sessions of the period. */
export function useMonitoring() {
  const context = useQuery(monitoringContextQuery());
  const [chosen, setChosen] = useState<string | null>(null);
  const [filters, setFilters] = useState<MonitoringFilterState>(() => ({ membershipId: '', classroomId: '', mode: 'day', anchor: schoolToday() }));
  const schools = context.data?.schools ?? [];
  const schoolId = followedSchool(schools, chosen, getSelectedSchoolId());
  const range = periodRange(filters.mode, filters.anchor);
  const sessions = useQuery(
    schoolSessionsQuery(schoolId, { ...range, classroomId: filters.classroomId || undefined, membershipId: filters.membershipId || undefined }),
  );
  return {
    context,
    schools,
    schoolId,
    filters,
    sessions,
    changeFilters: (change: Partial<MonitoringFilterState>) => setFilters((current) => ({ ...current, ...change })),
    changeSchool: (id: string) => {
      setChosen(id);
      setSchoolId(id);
      setFilters((current) => ({ ...current, membershipId: '', classroomId: '' }));
    },
  };
}
