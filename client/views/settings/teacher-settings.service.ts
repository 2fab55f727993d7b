import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { RequiredDocument } from './settings.types';
import type { LevelsCycle, PayrollSettings, SchoolSeriesSettings, TeacherRecruitmentSettings } from './teacherSettingsRules';

const id = encodeURIComponent;

export function getSchoolSeries(schoolId: string): Promise<SchoolSeriesSettings> {
  return apiClient.get(`/api/schools/${id(schoolId)}/series`);
}

/** Saves the offered series; an empty list means the whole catalogue. */
export function saveSchoolSeries(schoolId: string, codes: string[]): Promise<unknown> {
  return apiClient.put(`/api/schools/${id(schoolId)}/series`, { codes }, { offlineDescription: 'Séries / filières proposées' });
}

export function getTeacherRecruitmentSettings(schoolId: string): Promise<{ year: { id: string } | null; settings: TeacherRecruitmentSettings | null }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/teacher-recruitment-settings`);
}

export function createTeacherRecruitmentSettings(schoolId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/teacher-recruitment-settings`, body, { offlineDescription: 'Paramètres de recrutement' });
}

export function updateTeacherRecruitmentSettings(settingsId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.patch(`/api/teacher-recruitment-settings/${id(settingsId)}`, body, { offlineDescription: 'Paramètres de recrutement' });
}

export function listTeacherRequiredDocuments(schoolId: string): Promise<{ items: RequiredDocument[]; year: { id: string } | null }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/teacher-required-documents`);
}

export function createTeacherRequiredDocument(schoolId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/teacher-required-documents`, body, { offlineDescription: 'Document requis des candidats' });
}

export function updateTeacherRequiredDocument(documentId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.patch(`/api/teacher-required-documents/${id(documentId)}`, body, { offlineDescription: 'Document requis des candidats' });
}

export function deleteTeacherRequiredDocument(documentId: string): Promise<unknown> {
  return apiClient.delete(`/api/teacher-required-documents/${id(documentId)}`, { offlineDescription: 'Document requis des candidats' });
}

export function getPayrollSettings(schoolId: string, yearId: string | undefined): Promise<{ settings: PayrollSettings | null; levelsStructure: LevelsCycle[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/payroll-settings${listQuery({ yearId })}`);
}

export function savePayrollSettings(schoolId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/payroll-settings`, body, { offlineDescription: 'Paramètres de rémunération' });
}
