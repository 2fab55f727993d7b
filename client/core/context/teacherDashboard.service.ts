import { apiClient } from '@/core/api';
import type { TeacherDashboardAnswer } from './types';

/** The teacher dashboard for the teacher's selected school, or the server's choice when none. */
export function fetchTeacherDashboard(schoolId?: string | null): Promise<TeacherDashboardAnswer> {
  const query = schoolId ? `?schoolId=${encodeURIComponent(schoolId)}` : '';
  return apiClient.get<TeacherDashboardAnswer>(`/api/dashboard/teacher${query}`);
}
