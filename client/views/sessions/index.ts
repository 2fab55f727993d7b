// Pieces of the teacher's session screens that other areas use.
export { ClassCourseSelector, type ClassCourseSelectorProps } from './ClassCourseSelector';
export { useCurrentTeacherMembershipId, useTeacherDashboard } from './teacher.queries';
