import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { ClassroomConfig, ClassroomGroup, ClassroomListPage, ClassroomOption, GroupMembership } from './classrooms.types';

const id = encodeURIComponent;

export function listClassrooms(schoolId: string, params: { page: number; limit: number; search?: string }): Promise<ClassroomListPage> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classrooms${listQuery({ page: params.page, limit: params.limit, search: params.search })}`);
}

/** Every class of a school, unpaged (selectors). */
export function listSchoolClassrooms(schoolId: string): Promise<{ items: ClassroomOption[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classrooms`);
}

export function getClassroomConfig(schoolId?: string): Promise<ClassroomConfig> {
  return apiClient.get(schoolId ? `/api/schools/${id(schoolId)}/classrooms/config` : '/api/classrooms/config');
}

export interface ClassroomBody {
  level: string;
  series: string | null;
  section: string | null;
}

export function createClassroom(schoolId: string, body: ClassroomBody): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/classrooms`, body);
}

export function updateClassroom(classroomId: string, body: ClassroomBody): Promise<unknown> {
  return apiClient.patch(`/api/classrooms/${id(classroomId)}`, body);
}

export function deleteClassroom(classroomId: string): Promise<unknown> {
  return apiClient.delete(`/api/classrooms/${id(classroomId)}`);
}

export function listGroups(classroomId: string): Promise<{ items: ClassroomGroup[] }> {
  return apiClient.get(`/api/classrooms/${id(classroomId)}/groups`);
}

export function createGroup(classroomId: string, name: string): Promise<unknown> {
  return apiClient.post(`/api/classrooms/${id(classroomId)}/groups`, { name: name.trim() });
}

export function renameGroup(groupId: string, name: string): Promise<unknown> {
  return apiClient.patch(`/api/classroom-groups/${id(groupId)}`, { name: name.trim() });
}

export function deleteGroup(groupId: string): Promise<unknown> {
  return apiClient.delete(`/api/classroom-groups/${id(groupId)}`);
}

export function listGroupStudents(classroomId: string): Promise<{ items: GroupMembership[] }> {
  return apiClient.get(`/api/classrooms/${id(classroomId)}/group-students`);
}

export function saveGroupStudents(classroomId: string, assignments: { registrationId: string; groupId: string | null }[]): Promise<unknown> {
  return apiClient.put(`/api/classrooms/${id(classroomId)}/group-students`, { assignments });
}
