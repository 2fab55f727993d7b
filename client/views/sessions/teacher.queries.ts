import { queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import { teacherDashboardKeys, teacherDashboardQuery, teacherSchoolStore, useTeacherSchool, type TeacherDashboardAnswer } from '@/core/context';
import { listClassStudents } from './sessions.service';
import type { TeacherDashboard } from './sessions.types';

/** The class roster stays fresh for 30 minutes: the teacher dashboard pre-loads it so that a session can start offline. */
export const ROSTER_FRESH_MS = 30 * 60 * 1000;

export const classroomStudentsKeys = {
  all: ['classroom-students'] as const,
  classroom: (classroomId: string) => ['classroom-students', classroomId] as const,
  /** The roll call of one slot of the class: refreshing the class refreshes it too. */
  slot: (classroomId: string, timetableId: string) => ['classroom-students', classroomId, timetableId] as const,
  /** The roll call of a summer-course slot of the class (the children of its summer class). */
  summerSlot: (classroomId: string, timetableId: string) => ['classroom-students', classroomId, 'summer', timetableId] as const,
};

/** The roster of a class, or of one of its slots when `timetableId` is given (a summer slot with `summerCourse`). */
export function classroomStudentsQuery(classroomId: string, timetableId?: string, summerCourse = false) {
  return queryOptions({
    queryKey: !timetableId
      ? classroomStudentsKeys.classroom(classroomId)
      : summerCourse
        ? classroomStudentsKeys.summerSlot(classroomId, timetableId)
        : classroomStudentsKeys.slot(classroomId, timetableId),
    queryFn: async () => (await listClassStudents(classroomId, timetableId, summerCourse)).items ?? [],
    staleTime: ROSTER_FRESH_MS,
  });
}

const asTeacherDashboard = (answer: unknown) => answer as TeacherDashboard;

/** The teacher dashboard of the school selected in the teacher workspace, fetched again by every view that shows it. */
export function useTeacherDashboard() {
  const { selectedSchoolId } = useTeacherSchool();
  return useQuery({ ...teacherDashboardQuery(selectedSchoolId), select: asTeacherDashboard });
}

const membershipIdOf = (answer: TeacherDashboardAnswer | undefined) => (answer?.hasAccess ? (answer.membership?.id ?? undefined) : undefined);

/** The teacher's membership id in the selected school, from the cached dashboard (undefined until it has loaded). */
export function currentTeacherMembershipId(queryClient: QueryClient): string | undefined {
  const schoolId = teacherSchoolStore.getState().selectedSchoolId;
  return membershipIdOf(queryClient.getQueryData(teacherDashboardKeys.forSchool(schoolId)));
}

/** The same, followed while the view is shown; it reads the cache only and never asks the server. */
export function useCurrentTeacherMembershipId(): string | undefined {
  const { selectedSchoolId } = useTeacherSchool();
  const { data } = useQuery({ ...teacherDashboardQuery(selectedSchoolId), enabled: false });
  return membershipIdOf(data);
}
