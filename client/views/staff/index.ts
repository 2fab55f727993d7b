// Pieces of the staff screens that other areas use.
export { TeacherAsyncSelect, type TeacherAsyncSelectProps } from './TeacherAsyncSelect';
export type { SchoolTeacher } from './teacher.types';
export { PaidMonthsSelector } from './PaidMonthsSelector';
export { schoolTeachersQuery, teacherKeys, coursesQuery, courseTeachersQuery } from './teachers.queries';
