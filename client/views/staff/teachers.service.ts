import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { FoundUser, SchoolTeacherList } from './teacher.types';

const id = encodeURIComponent;

/** The school's teachers for a year (the year in progress when none is given). */
export function listSchoolTeachers(schoolId: string, yearId?: string): Promise<SchoolTeacherList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/teachers${listQuery({ yearId })}`);
}

/** Teachers of the school matching a text (name, e-mail, NPI) or teaching a course. */
export function searchSchoolTeachers(schoolId: string, search?: string, courseId?: string): Promise<SchoolTeacherList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/teachers${listQuery({ search, courseId })}`);
}

export function updateTeacher(membershipId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.put(`/api/teachers/${id(membershipId)}`, body, { offlineDescription: "Modification d'un enseignant" });
}

export function registerTeacher(schoolId: string, body: Record<string, unknown>): Promise<{ isNewUser?: boolean; unknownSubjects?: string[] }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/register-teacher`, body, { offlineDescription: "Ajout d'un enseignant" });
}

export function setTeacherCourses(membershipId: string, courseIds: string[]): Promise<unknown> {
  return apiClient.put(`/api/teachers/${id(membershipId)}/courses`, { courseIds }, { offlineDescription: "Matières d'un enseignant" });
}

/** Looks a platform user up by NPI (10 digits) or e-mail. */
export function searchUserByIdentifier(identifier: string): Promise<{ found: boolean; user?: FoundUser | null }> {
  return apiClient.get(`/api/users/search?identifier=${id(identifier)}`);
}
