import { useWrite, type WriteOptions } from '@/core/cache';
import { directorDashboardKeys } from '@/core/context';
import { runImport, updateImportPlan, validateImportFile, type PlanUpdate } from './imports.service';
import { enrolmentKeys } from '@/views/enrolment';
import { settingsKeys } from '@/views/settings';
import { teacherKeys } from '@/views/staff';
import type { ImportKind, ImportPlan, ImportRunResult } from './imports.types';

/** What an import run changes, by kind: the school's lists that show what it wrote (key prefixes). */
function refreshedBy(schoolId: string, kind: ImportKind) {
  switch (kind) {
    case 'students':
      return [enrolmentKeys.registrations, directorDashboardKeys.all];
    case 'teachers':
      return [teacherKeys.schoolTeachers(schoolId), directorDashboardKeys.all];
    case 'fees':
      return [settingsKeys.classroomFeesOfSchool(schoolId), enrolmentKeys.registrations];
  }
}

type Options<TData, TVars> = WriteOptions<TData, TVars>;

export function useValidateImportFile(schoolId: string, kind: ImportKind, options?: Options<ImportPlan, File>) {
  return useWrite({ mutationFn: (file: File) => validateImportFile(schoolId, kind, file) }, options);
}

export function useUpdateImportPlan(schoolId: string, kind: ImportKind, options?: Options<ImportPlan, { planId: string; body: PlanUpdate }>) {
  return useWrite({ mutationFn: ({ planId, body }) => updateImportPlan(schoolId, kind, planId, body) }, options);
}

export function useRunImport(schoolId: string, kind: ImportKind, options?: Options<ImportRunResult, string>) {
  return useWrite({ mutationFn: (planId: string) => runImport(schoolId, kind, planId), refresh: () => refreshedBy(schoolId, kind) }, options);
}
