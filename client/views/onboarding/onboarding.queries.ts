import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { classroomKeys } from '@/views/pedagogy';
import { createClassroomsBulk, listOnboardingClassrooms } from './onboarding.service';
import type { BulkClassroomsAnswer, ClassroomDraft } from './onboarding.types';

export const onboardingKeys = {
  classrooms: (schoolId: string) => ['onboarding-classrooms', schoolId] as const,
};

export function onboardingClassroomsQuery(schoolId: string) {
  return queryOptions({ queryKey: onboardingKeys.classrooms(schoolId), queryFn: () => listOnboardingClassrooms(schoolId), select: (a) => a.items ?? [] });
}

export function useCreateClassroomsBulk(schoolId: string, options?: WriteOptions<BulkClassroomsAnswer, ClassroomDraft[]>) {
  return useWrite(
    { mutationFn: (drafts: ClassroomDraft[]) => createClassroomsBulk(schoolId, drafts), refresh: () => [onboardingKeys.classrooms(schoolId), classroomKeys.all] },
    options,
  );
}
