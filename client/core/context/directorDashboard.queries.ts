import { queryOptions } from '@tanstack/react-query';
import { fetchDirectorDashboard } from './directorDashboard.service';

export const directorDashboardKeys = {
  all: ['director-dashboard'] as const,
  forSchool: (schoolId?: string | null) => (schoolId ? (['director-dashboard', schoolId] as const) : directorDashboardKeys.all),
};

/** Never fresh: reloaded at each display, the cached answer shown meanwhile. */
export function directorDashboardQuery(schoolId?: string | null) {
  return queryOptions({
    queryKey: directorDashboardKeys.forSchool(schoolId),
    queryFn: () => fetchDirectorDashboard(schoolId),
    staleTime: 0,
  });
}
