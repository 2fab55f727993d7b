import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { TimetableEntry } from '@/views/pedagogy';
import type { Course } from './teacher.types';

const id = encodeURIComponent;

/** The weekly slots of a teacher in a school (by membership). */
export function listMembershipTimetables(membershipId: string): Promise<{ items: TimetableEntry[] }> {
  return apiClient.get(`/api/memberships/${id(membershipId)}/timetables`);
}

export function createTeacherAssignment(schoolId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/teacher-assignments`, body, { offlineDescription: "Création d'une affectation" });
}

export function deleteTimetableEntry(entryId: string): Promise<unknown> {
  return apiClient.delete(`/api/timetables/${id(entryId)}`, { offlineDescription: "Suppression d'une affectation" });
}

/** The course catalogue. */
export function listCourses(search?: string): Promise<{ items: Course[] }> {
  return apiClient.get(`/api/courses${listQuery({ search })}`);
}
