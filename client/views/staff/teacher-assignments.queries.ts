import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { timetableKeys } from '@/views/pedagogy';
import { createTeacherAssignment, deleteTimetableEntry, listMembershipTimetables } from './teacher-assignments.service';

export const assignmentKeys = {
  teacherTimetables: (membershipId: string) => ['teacher-timetables', membershipId] as const,
};

export function teacherTimetablesQuery(membershipId: string | undefined) {
  return queryOptions({
    queryKey: assignmentKeys.teacherTimetables(membershipId ?? ''),
    queryFn: () => listMembershipTimetables(membershipId!),
    enabled: !!membershipId,
    select: (answer) => answer.items ?? [],
  });
}

type Options<TVars> = WriteOptions<unknown, TVars>;

/** Refreshes the teacher's slots and the class timetables after a slot was created or deleted. */
function useSlotWrite<TVars>(membershipId: string, mutationFn: (vars: TVars) => Promise<unknown>, options?: Options<TVars>) {
  return useWrite({ mutationFn, refresh: () => [assignmentKeys.teacherTimetables(membershipId), timetableKeys.allClassroomTimetables()] }, options);
}

export function useCreateAssignment(schoolId: string, membershipId: string, options?: Options<Record<string, unknown>>) {
  return useSlotWrite(membershipId, (body) => createTeacherAssignment(schoolId, body), options);
}

export function useDeleteTimetableEntry(membershipId: string, options?: Options<string>) {
  return useSlotWrite(membershipId, (entryId) => deleteTimetableEntry(entryId), options);
}
