import { queryOptions } from '@tanstack/react-query';
import { classroomKeys, groupsQuery } from './classrooms.queries';
import { getClassroomTimetables, listSchoolClassrooms } from './timetables.service';

export const timetableKeys = {
  schoolClassrooms: (schoolId: string) => ['school-classrooms', schoolId] as const,
  allClassroomTimetables: () => ['classroom-timetables'] as const,
  classroomTimetables: classroomKeys.timetables,
  classroomGroups: classroomKeys.groups,
};

/** Every class of the school, for selectors. */
export function schoolClassroomsQuery(schoolId: string | undefined) {
  return queryOptions({
    queryKey: timetableKeys.schoolClassrooms(schoolId ?? ''),
    queryFn: () => listSchoolClassrooms(schoolId!),
    enabled: !!schoolId,
    select: (answer) => answer.items ?? [],
  });
}

/** The sub-groups of a class (none asked without a class). */
export function classroomGroupsQuery(classroomId: string | undefined) {
  return { ...groupsQuery(classroomId ?? ''), enabled: !!classroomId };
}

export function classroomTimetablesQuery(classroomId: string | undefined) {
  return queryOptions({
    queryKey: timetableKeys.classroomTimetables(classroomId ?? ''),
    queryFn: () => getClassroomTimetables(classroomId!),
    enabled: !!classroomId,
  });
}
