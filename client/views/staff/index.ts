// Pieces of the staff screens that other areas use.
export { TeacherAsyncSelect, type TeacherAsyncSelectProps } from './TeacherAsyncSelect';
export type { SchoolTeacher } from './teacher.types';
export { teacherKeys } from './teachers.queries';
