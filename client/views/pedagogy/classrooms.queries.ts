import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { directorDashboardKeys } from '@/core/context';
import {
  createClassroom,
  createGroup,
  deleteClassroom,
  deleteGroup,
  getClassroomConfig,
  listClassrooms,
  listGroupStudents,
  listGroups,
  listSchoolClassrooms,
  renameGroup,
  saveGroupStudents,
  updateClassroom,
  type ClassroomBody,
} from './classrooms.service';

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

type Options<TVars> = WriteOptions<unknown, TVars>;

/** What a class write changes: the school's classes (lists and selectors), the dashboard, the form's settings. */
const afterClassroomWrite = (schoolId: string) => [classroomKeys.classrooms(schoolId), directorDashboardKeys.all, classroomKeys.config(schoolId), classroomKeys.schoolSeries(schoolId)];

/** Creates a class, or changes it when `id` is given. */
export function useSaveClassroom(schoolId: string, options?: Options<{ id?: string; body: ClassroomBody }>) {
  return useWrite({ mutationFn: ({ id, body }) => (id ? updateClassroom(id, body) : createClassroom(schoolId, body)), refresh: () => afterClassroomWrite(schoolId) }, options);
}

export function useDeleteClassroom(schoolId: string, options?: Options<string>) {
  return useWrite({ mutationFn: deleteClassroom, refresh: () => afterClassroomWrite(schoolId) }, options);
}

export type GroupWrite =
  | { kind: 'create'; name: string }
  | { kind: 'rename'; groupId: string; name: string }
  | { kind: 'delete'; groupId: string }
  | { kind: 'place'; assignments: { registrationId: string; groupId: string | null }[] };

/** Any write of the sub-group dialog: the groups, their students and the class timetables read again. */
export function useGroupWrite(classroomId: string, options?: Options<GroupWrite>) {
  return useWrite(
    {
      mutationFn: (w) =>
        w.kind === 'create'
          ? createGroup(classroomId, w.name)
          : w.kind === 'rename'
            ? renameGroup(w.groupId, w.name)
            : w.kind === 'delete'
              ? deleteGroup(w.groupId)
              : saveGroupStudents(classroomId, w.assignments),
      refresh: () => [classroomKeys.groups(classroomId), classroomKeys.groupStudents(classroomId), classroomKeys.timetables(classroomId)],
    },
    options,
  );
}
