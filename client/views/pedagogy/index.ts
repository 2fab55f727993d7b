// Pieces of the pedagogy screens that other areas use.
export type { TimetableEntry, ClassroomTimetable } from './timetable.types';
export { TimetableGrid, type TimetableGridProps } from './TimetableGrid';
export { exportTimetablePdf, timetablePdf } from './timetablePdf';
export { timetablePdfFileName } from './timetableLayout';
export type { ClassroomGroup, ClassroomOption, ClassroomConfig, SeriesOption } from './classrooms.types';
export { classroomKeys, schoolClassroomsQuery, classroomConfigQuery } from './classrooms.queries';
export { timetableKeys, classroomGroupsQuery, classroomTimetablesQuery } from './timetables.queries';
