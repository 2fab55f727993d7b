import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { teacherKeys } from './teachers.queries';
import {
  approveTeacherApplication,
  getTeacherApplication,
  listTeacherApplications,
  rejectTeacherApplication,
  type ApplicationFilter,
} from './teacher-applications.service';

export const APPLICATIONS_PAGE_SIZE = 20;

export const applicationKeys = {
  all: (schoolId: string) => ['teacher-applications', schoolId] as const,
  list: (schoolId: string, filter: ApplicationFilter) =>
    ['teacher-applications', schoolId, filter.status ?? 'all', filter.search ?? '', filter.page ?? 1, filter.yearId ?? null] as const,
  detail: (applicationId: string) => ['teacher-application', applicationId] as const,
};

export function teacherApplicationsQuery(schoolId: string, filter: ApplicationFilter) {
  return queryOptions({
    queryKey: applicationKeys.list(schoolId, filter),
    queryFn: () => listTeacherApplications(schoolId, { ...filter, limit: APPLICATIONS_PAGE_SIZE }),
    placeholderData: keepPreviousData,
  });
}

export function teacherApplicationQuery(applicationId: string) {
  return queryOptions({
    queryKey: applicationKeys.detail(applicationId),
    queryFn: () => getTeacherApplication(applicationId),
    select: (answer) => answer.application,
  });
}

type Options<TData, TVars> = WriteOptions<TData, TVars>;

/** A decision on an application refreshes the lists, the application and the school's teachers. */
function useDecision<TData, TVars extends { id: string }>(schoolId: string, mutationFn: (vars: TVars) => Promise<TData>, options?: Options<TData, TVars>) {
  return useWrite({ mutationFn, refresh: (_data, vars) => [applicationKeys.all(schoolId), applicationKeys.detail(vars.id), teacherKeys.schoolTeachers(schoolId)] }, options);
}

export function useApproveApplication(schoolId: string, options?: Options<{ isNewUser?: boolean }, { id: string; body: Record<string, unknown> }>) {
  return useDecision(schoolId, ({ id, body }) => approveTeacherApplication(id, body), options);
}

export function useRejectApplication(schoolId: string, options?: Options<unknown, { id: string; reason?: string }>) {
  return useDecision(schoolId, ({ id, reason }) => rejectTeacherApplication(id, reason), options);
}
