import { useQuery } from '@tanstack/react-query';
import { teacherDashboardQuery, useTeacherSchool } from '@/core/context';
import type { WeekSlot } from './requestRules';

/**
 * The teacher's membership in the school selected in the teacher workspace and his weekly slots, from the
 * teacher dashboard answer (`teacher-dashboard` + school). Without a membership nothing else loads.
 */
export function useTeacherWeek() {
  const { selectedSchoolId } = useTeacherSchool();
  const query = useQuery(teacherDashboardQuery(selectedSchoolId));
  const answer = query.data;
  const membershipId = answer?.hasAccess ? (answer.membership?.id ?? undefined) : undefined;
  const slots = (Array.isArray(answer?.timetable) ? answer.timetable : []) as WeekSlot[];
  return { membershipId, slots, isLoading: query.isLoading };
}
