import { keepPreviousData, queryOptions, useMutation, useQueryClient, type UseMutationOptions } from '@tanstack/react-query';
import { getMonitoringContext, listCompletedSessions, listSchoolSessions, listTeacherTimetables, startOnBehalf } from './monitoring.service';
import type { SessionFilter } from './monitoring.types';

export const monitoringKeys = {
  context: () => ['session-monitoring-context'] as const,
  /** Every session list of a school (refreshed after a start on behalf). */
  schoolSessions: (schoolId: string) => ['school-sessions', schoolId] as const,
  schoolSessionList: (schoolId: string, f: SessionFilter) =>
    ['school-sessions', schoolId, f.from, f.to, f.classroomId ?? null, f.membershipId ?? null] as const,
  teacherTimetables: (membershipId: string) => ['teacher-timetables', membershipId] as const,
  completed: (membershipId: string, from: string, to: string) => ['completed-sessions', membershipId, from, to] as const,
};

export function monitoringContextQuery() {
  return queryOptions({ queryKey: monitoringKeys.context(), queryFn: getMonitoringContext });
}

export function schoolSessionsQuery(schoolId: string | undefined, filter: SessionFilter) {
  return queryOptions({
    queryKey: monitoringKeys.schoolSessionList(schoolId ?? '', filter),
    queryFn: async () => (await listSchoolSessions(schoolId!, filter)).items ?? [],
    enabled: !!schoolId,
    placeholderData: keepPreviousData,
  });
}

export function teacherTimetablesQuery(membershipId: string | undefined) {
  return queryOptions({
    queryKey: monitoringKeys.teacherTimetables(membershipId ?? ''),
    queryFn: async () => (await listTeacherTimetables(membershipId!)).items ?? [],
    enabled: !!membershipId,
  });
}

/** A teacher's completed sessions of a range (nothing asked without his membership). */
export function completedSessionsQuery(membershipId: string | undefined, from: string, to: string) {
  return queryOptions({
    queryKey: monitoringKeys.completed(membershipId ?? '', from, to),
    queryFn: () => listCompletedSessions(membershipId!, from, to),
    enabled: !!membershipId,
  });
}

type StartVars = Parameters<typeof startOnBehalf>[0];

export function useStartOnBehalf(schoolId: string, options: Omit<UseMutationOptions<unknown, Error, StartVars>, 'mutationFn'> = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<unknown, Error, StartVars>({
    ...rest,
    mutationFn: startOnBehalf,
    onSuccess: async (...args) => {
      await queryClient.invalidateQueries({ queryKey: monitoringKeys.schoolSessions(schoolId) });
      await onSuccess?.(...args);
    },
  });
}
