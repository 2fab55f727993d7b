import { queryOptions, type QueryKey } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { classroomKeys } from '@/views/pedagogy';
import {
  createTeacherRecruitmentSettings,
  createTeacherRequiredDocument,
  deleteTeacherRequiredDocument,
  getPayrollSettings,
  getSchoolSeries,
  getTeacherRecruitmentSettings,
  listTeacherRequiredDocuments,
  savePayrollSettings,
  saveSchoolSeries,
  updateTeacherRecruitmentSettings,
  updateTeacherRequiredDocument,
} from './teacher-settings.service';

export const teacherSettingsKeys = {
  schoolSeries: classroomKeys.schoolSeries,
  classroomConfig: classroomKeys.config,
  recruitment: (schoolId: string) => ['teacher-recruitment-settings', schoolId] as const,
  requiredDocuments: (schoolId: string) => ['teacher-required-documents', schoolId] as const,
  /** A school's pay settings of a year (none named: the server's current year). */
  payroll: (schoolId: string, yearId: string | undefined) => ['payroll-settings', schoolId, yearId ?? null] as const,
};

/** Read afresh each time the tab opens. */
export const schoolSeriesQuery = (schoolId: string) =>
  queryOptions({ queryKey: teacherSettingsKeys.schoolSeries(schoolId), queryFn: () => getSchoolSeries(schoolId), staleTime: 0, refetchOnMount: 'always' });

export const recruitmentSettingsQuery = (schoolId: string) =>
  queryOptions({ queryKey: teacherSettingsKeys.recruitment(schoolId), queryFn: () => getTeacherRecruitmentSettings(schoolId) });

export const teacherRequiredDocumentsQuery = (schoolId: string) =>
  queryOptions({ queryKey: teacherSettingsKeys.requiredDocuments(schoolId), queryFn: () => listTeacherRequiredDocuments(schoolId) });

export const payrollSettingsQuery = (schoolId: string, yearId: string | undefined) =>
  queryOptions({ queryKey: teacherSettingsKeys.payroll(schoolId, yearId), queryFn: () => getPayrollSettings(schoolId, yearId) });

type Options<TVars> = WriteOptions<unknown, TVars>;

/** A settings write that refreshes the named keys before the caller's success handling. */
function useSettingsWrite<TVars>(keys: QueryKey[], mutationFn: (vars: TVars) => Promise<unknown>, options?: Options<TVars>) {
  return useWrite({ mutationFn, refresh: () => keys }, options);
}

export function useSaveSchoolSeries(schoolId: string, options?: Options<string[]>) {
  return useSettingsWrite([teacherSettingsKeys.schoolSeries(schoolId), teacherSettingsKeys.classroomConfig(schoolId)], (codes) => saveSchoolSeries(schoolId, codes), options);
}

export function useSaveRecruitmentSettings(schoolId: string, options?: Options<{ id?: string; body: Record<string, unknown> }>) {
  return useSettingsWrite(
    [teacherSettingsKeys.recruitment(schoolId)],
    ({ id, body }) => (id ? updateTeacherRecruitmentSettings(id, body) : createTeacherRecruitmentSettings(schoolId, body)),
    options,
  );
}

export type DocumentWrite = { kind: 'create'; body: Record<string, unknown> } | { kind: 'update'; id: string; body: Record<string, unknown> } | { kind: 'delete'; id: string };

export function useTeacherRequiredDocumentWrite(schoolId: string, options?: Options<DocumentWrite>) {
  return useSettingsWrite(
    [teacherSettingsKeys.requiredDocuments(schoolId)],
    (w) =>
      w.kind === 'create'
        ? createTeacherRequiredDocument(schoolId, w.body)
        : w.kind === 'update'
          ? updateTeacherRequiredDocument(w.id, w.body)
          : deleteTeacherRequiredDocument(w.id),
    options,
  );
}

export function useSavePayrollSettings(schoolId: string, yearId: string, options?: Options<Record<string, unknown>>) {
  return useSettingsWrite([teacherSettingsKeys.payroll(schoolId, yearId)], (body) => savePayrollSettings(schoolId, body), options);
}
