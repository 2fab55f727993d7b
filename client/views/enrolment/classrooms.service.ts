import { apiClient } from '@/core/api';
import type { ClassroomOption } from './types';

/** Every classroom of a school (selectors), at most 200. */
export function listSchoolClassrooms(schoolId: string): Promise<{ items: ClassroomOption[] }> {
  return apiClient.get(`/api/schools/${schoolId}/classrooms?limit=200`);
}
