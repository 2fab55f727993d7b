import { queryOptions, useMutation, useQueryClient, type UseMutationOptions } from '@tanstack/react-query';
import { timetableKeys } from '@/views/pedagogy';
import { createTeacherAssignment, deleteTimetableEntry, getPayrollSettings, listMembershipTimetables } from './teacher-assignments.service';

export const assignmentKeys = {
  teacherTimetables: (membershipId: string) => ['teacher-timetables', membershipId] as const,
  payrollSettings: (schoolId: string, yearId?: string) => ['payroll-settings', schoolId, yearId ?? null] as const,
};

export function teacherTimetablesQuery(membershipId: string | undefined) {
  return queryOptions({
    queryKey: assignmentKeys.teacherTimetables(membershipId ?? ''),
    queryFn: () => listMembershipTimetables(membershipId!),
    enabled: !!membershipId,
    select: (answer) => answer.items ?? [],
  });
}

export function payrollSettingsQuery(schoolId: string, yearId: string | undefined, enabled: boolean) {
  return queryOptions({
    queryKey: assignmentKeys.payrollSettings(schoolId, yearId),
    queryFn: () => getPayrollSettings(schoolId, yearId),
    enabled,
  });
}

type Options<TVars> = Omit<UseMutationOptions<unknown, Error, TVars>, 'mutationFn'>;

/** Refreshes the teacher's slots and the class timetables after a slot was created or deleted. */
function useSlotWrite<TVars>(membershipId: string, mutationFn: (vars: TVars) => Promise<unknown>, options: Options<TVars> = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<unknown, Error, TVars>({
    ...rest,
    mutationFn,
    onSuccess: async (...args) => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: assignmentKeys.teacherTimetables(membershipId) }),
        queryClient.invalidateQueries({ queryKey: timetableKeys.allClassroomTimetables() }),
      ]);
      await onSuccess?.(...args);
    },
  });
}

export function useCreateAssignment(schoolId: string, membershipId: string, options?: Options<Record<string, unknown>>) {
  return useSlotWrite(membershipId, (body) => createTeacherAssignment(schoolId, body), options);
}

export function useDeleteTimetableEntry(membershipId: string, options?: Options<string>) {
  return useSlotWrite(membershipId, (entryId) => deleteTimetableEntry(entryId), options);
}
