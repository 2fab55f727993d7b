import { queryOptions } from '@tanstack/react-query';
import { fetchTeacherDashboard } from './teacherDashboard.service';

export const teacherDashboardKeys = {
  all: ['teacher-dashboard'] as const,
  forSchool: (schoolId?: string | null) => (schoolId ? (['teacher-dashboard', schoolId] as const) : teacherDashboardKeys.all),
};

export function teacherDashboardQuery(schoolId?: string | null) {
  return queryOptions({
    queryKey: teacherDashboardKeys.forSchool(schoolId),
    queryFn: () => fetchTeacherDashboard(schoolId),
    staleTime: 0,
  });
}
