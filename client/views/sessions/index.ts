// What other views use of the teacher's workspace: the class-and-course selector, the teacher's
// dashboard and membership, the class roster.
export { ClassCourseSelector, ClassCoursePicker, type ClassCourseSelectorProps } from './ClassCourseSelector';
export { useTeacherDashboard, useCurrentTeacherMembershipId, classroomStudentsQuery, classroomStudentsKeys } from './teacher.queries';
export { teacherClasses, type TeacherClass } from './teacherRules';
export { Skeleton as TeacherSkeleton } from './Skeleton';
export { FailedState } from './FailedState';
export type { ClassStudent } from './sessions.types';
export { useClock } from './useClock';
export { WEEK_DAYS, type Clock } from './teacherRules';
