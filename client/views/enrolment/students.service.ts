import { apiClient } from '@/core/api';
import { listQuery, type PagedAnswer } from '@/shared/list';

/** A student of a class list. Texts are shown as the server sends them ("" when absent). */
export interface StudentListRow {
  id: string;
  fullname: string;
  birthAt: string;
  birthIn: string;
  matricule: string;
  parentName: string;
  parentPhone: string;
}

export interface StudentListParams {
  yearId?: string;
  classroomId?: string;
  level?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export function listStudents(schoolId: string, params: StudentListParams): Promise<PagedAnswer<StudentListRow>> {
  return apiClient.get(`/api/schools/${schoolId}/student-list${listQuery({ ...params })}`);
}

export function exportClassStudentList(schoolId: string, classroomId: string, yearId?: string): Promise<Blob> {
  return apiClient.document(`/api/schools/${schoolId}/student-list/export${listQuery({ classroomId, yearId })}`, { accept: 'application/pdf' });
}

export function exportAllStudents(schoolId: string, yearId?: string): Promise<Blob> {
  return apiClient.document(`/api/schools/${schoolId}/student-list/export-all${listQuery({ yearId })}`, { accept: 'text/csv' });
}
