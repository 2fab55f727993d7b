import { keepPreviousData, queryOptions, type QueryClient } from '@tanstack/react-query';
import { getClassroomConfig, listClassrooms, listGroupStudents, listGroups, listSchoolClassrooms } from './classrooms.service';

export const classroomKeys = {
  all: ['classrooms'] as const,
  classrooms: (schoolId: string) => ['classrooms', schoolId] as const,
  /** The unpaged list of the selectors (under the school's prefix: a class write refreshes it too). */
  options: (schoolId: string) => ['classrooms', schoolId, 'all'] as const,
  list: (schoolId: string, search: string, page: number) => ['classrooms', schoolId, { search, page }] as const,
  config: (schoolId: string) => ['classroom-config', schoolId] as const,
  schoolSeries: (schoolId: string) => ['school-series', schoolId] as const,
  groups: (classroomId: string) => ['classroom-groups', classroomId] as const,
  groupStudents: (classroomId: string) => ['classroom-group-students', classroomId] as const,
  timetables: (classroomId: string) => ['classroom-timetables', classroomId] as const,
};

export const CLASSROOMS_PER_PAGE = 50;

export function classroomListQuery(schoolId: string, search: string, page: number) {
  return queryOptions({
    queryKey: classroomKeys.list(schoolId, search, page),
    queryFn: () => listClassrooms(schoolId, { page, limit: CLASSROOMS_PER_PAGE, search: search || undefined }),
    placeholderData: keepPreviousData,
  });
}

/** Every class of a school, for selectors; `afresh` reads them again on every opening (registration dialogs). */
export function schoolClassroomsQuery(schoolId: string | undefined, afresh = false) {
  return queryOptions({
    queryKey: classroomKeys.options(schoolId ?? ''),
    queryFn: () => listSchoolClassrooms(schoolId!),
    select: (answer) => answer.items ?? [],
    enabled: Boolean(schoolId),
    ...(afresh ? { staleTime: 0, refetchOnMount: 'always' as const } : {}),
  });
}

/** Never fresh: read again whenever a form opens. */
export function classroomConfigQuery(schoolId: string) {
  return queryOptions({ queryKey: classroomKeys.config(schoolId), queryFn: () => getClassroomConfig(schoolId), staleTime: 0, refetchOnMount: 'always' });
}

export function groupsQuery(classroomId: string) {
  return queryOptions({ queryKey: classroomKeys.groups(classroomId), queryFn: () => listGroups(classroomId), select: (a) => a.items ?? [] });
}

export function groupStudentsQuery(classroomId: string) {
  return queryOptions({ queryKey: classroomKeys.groupStudents(classroomId), queryFn: () => listGroupStudents(classroomId), select: (a) => a.items ?? [] });
}

/** After a class is created, edited or deleted. */
export function refreshAfterClassroomWrite(qc: QueryClient, schoolId: string) {
  for (const key of [classroomKeys.classrooms(schoolId), ['director-dashboard'], classroomKeys.config(schoolId), classroomKeys.schoolSeries(schoolId)]) {
    void qc.invalidateQueries({ queryKey: key });
  }
}

/** After any write of the sub-group dialog. */
export function refreshAfterGroupWrite(qc: QueryClient, classroomId: string) {
  for (const key of [classroomKeys.groups(classroomId), classroomKeys.groupStudents(classroomId), classroomKeys.timetables(classroomId)]) {
    void qc.invalidateQueries({ queryKey: key });
  }
}
