import { apiClient } from '@/core/api';
import type { ClassroomTimetable } from './timetable.types';

const id = encodeURIComponent;

/** The weekly slots of a class, joint courses where it is a guest included. */
export function getClassroomTimetables(classroomId: string): Promise<ClassroomTimetable> {
  return apiClient.get(`/api/classrooms/${id(classroomId)}/timetables`);
}
