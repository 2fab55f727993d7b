import { apiClient } from '@/core/api';
import type { ClassroomTimetable } from './timetable.types';

/** A class as the selectors of the timetable and assignment screens read it. */
export interface ClassroomOption {
  id: string;
  name?: string;
  fullName: string;
  level?: string | null;
}

const id = encodeURIComponent;

/** Every class of a school (selectors). */
export function listSchoolClassrooms(schoolId: string): Promise<{ items: ClassroomOption[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classrooms`);
}

/** The weekly slots of a class, joint courses where it is a guest included. */
export function getClassroomTimetables(classroomId: string): Promise<ClassroomTimetable> {
  return apiClient.get(`/api/classrooms/${id(classroomId)}/timetables`);
}
