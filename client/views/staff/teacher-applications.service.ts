import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { TeacherApplication } from './teacher.types';

const id = encodeURIComponent;

export interface ApplicationFilter {
  yearId?: string;
  status?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export interface TeacherApplicationList {
  items: TeacherApplication[];
  counts?: { pending?: number; approved?: number; rejected?: number } | null;
  view?: { totalPages?: number; totalItems?: number; currentPage?: number } | null;
  year?: { label: string } | null;
}

export function listTeacherApplications(schoolId: string, filter: ApplicationFilter): Promise<TeacherApplicationList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/teacher-applications${listQuery({ ...filter })}`);
}

export function getTeacherApplication(applicationId: string): Promise<{ application: TeacherApplication }> {
  return apiClient.get(`/api/teacher-applications/${id(applicationId)}`);
}

export function approveTeacherApplication(applicationId: string, body: Record<string, unknown>): Promise<{ isNewUser?: boolean }> {
  return apiClient.post(`/api/teacher-applications/${id(applicationId)}/approve`, body, { offlineDescription: "Approbation d'une candidature" });
}

export function rejectTeacherApplication(applicationId: string, reason?: string): Promise<unknown> {
  return apiClient.post(`/api/teacher-applications/${id(applicationId)}/reject`, reason ? { reason } : {}, {
    offlineDescription: "Rejet d'une candidature",
  });
}
