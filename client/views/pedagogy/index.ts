// Pieces of the pedagogy screens that other areas use.
export type { TimetableEntry, ClassroomTimetable } from './timetable.types';
export { TimetableGrid, type TimetableGridProps } from './TimetableGrid';
export { exportTimetablePdf, timetablePdf } from './timetablePdf';
export { timetablePdfFileName } from './timetableLayout';
export type { ClassroomOption } from './timetables.service';
export type { ClassroomGroup } from './classrooms.types';
export { timetableKeys, schoolClassroomsQuery, classroomGroupsQuery, classroomTimetablesQuery } from './timetables.queries';
