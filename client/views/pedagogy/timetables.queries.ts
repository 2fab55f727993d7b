import { queryOptions } from '@tanstack/react-query';
import { classroomKeys, groupsQuery } from './classrooms.queries';
import { getClassroomTimetables } from './timetables.service';

export const timetableKeys = {
  allClassroomTimetables: () => ['classroom-timetables'] as const,
  classroomTimetables: classroomKeys.timetables,
  classroomGroups: classroomKeys.groups,
};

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
