import { apiClient } from '@/core/api';
import type { DirectorDashboardAnswer } from './types';

/** The director dashboard for a school, or for the server's choice when none is given. */
export function fetchDirectorDashboard(schoolId?: string | null): Promise<DirectorDashboardAnswer> {
  const query = schoolId ? `?schoolId=${encodeURIComponent(schoolId)}` : '';
  return apiClient.get<DirectorDashboardAnswer>(`/api/dashboard/director${query}`);
}
