import { keepPreviousData, queryOptions, type QueryClient } from '@tanstack/react-query';
import { getClassroomConfig, listClassrooms, listGroupStudents, listGroups } from './classrooms.service';

export const classroomKeys = {
  classrooms: (schoolId: string) => ['classrooms', schoolId] as const,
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
