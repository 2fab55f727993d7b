import { apiClient } from '@/core/api';
import type { BulkClassroomsAnswer, ClassroomDraft } from './onboarding.types';

const id = encodeURIComponent;

/** The school's classes as the onboarding lists them (200 at most). */
export function listOnboardingClassrooms(schoolId: string): Promise<{ items: { id: string; fullName: string }[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classrooms?limit=200`);
}

export function createClassroomsBulk(schoolId: string, classrooms: ClassroomDraft[]): Promise<BulkClassroomsAnswer> {
  return apiClient.post(`/api/schools/${id(schoolId)}/classrooms/bulk`, { classrooms });
}
