import { apiClient, type ApiDocument } from '@/core/api';
import type { ImportKind, ImportPlan, ImportRunResult } from './imports.types';

const id = encodeURIComponent;

const PATHS: Record<ImportKind, string> = { students: 'student-import', teachers: 'teacher-import', fees: 'fee-import' };

function base(schoolId: string, kind: ImportKind): string {
  return `/api/schools/${id(schoolId)}/${PATHS[kind]}`;
}

// Imports are never queued offline: a plan belongs to a moment and to a file the queue cannot keep.

export function validateImportFile(schoolId: string, kind: ImportKind, file: File): Promise<ImportPlan> {
  const form = new FormData();
  form.append('file', file);
  return apiClient.post(`${base(schoolId, kind)}/validate`, form, { skipOfflineQueue: true });
}

export type PlanUpdate = { columnMapping: Record<string, string> } | { valueOverrides: Record<string, Record<string, string>> };

export function updateImportPlan(schoolId: string, kind: ImportKind, planId: string, body: PlanUpdate): Promise<ImportPlan> {
  return apiClient.patch(`${base(schoolId, kind)}/plan/${id(planId)}`, body, { skipOfflineQueue: true });
}

export function runImport(schoolId: string, kind: ImportKind, planId: string): Promise<ImportRunResult> {
  return apiClient.post(`${base(schoolId, kind)}/run`, { planId }, { skipOfflineQueue: true });
}

/** The CSV template, through the API client (so an expired access token is renewed first). */
export function downloadImportTemplate(schoolId: string, kind: ImportKind): Promise<ApiDocument> {
  return apiClient.document(`${base(schoolId, kind)}/template`, { accept: 'text/csv, application/json' });
}
