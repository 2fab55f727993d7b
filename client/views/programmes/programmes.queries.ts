import { queryOptions, type QueryClient } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  addProgramItem,
  createSubjectProgram,
  deleteProgramItem,
  deleteSubjectProgram,
  getSubjectProgram,
  listClassSubjectPrograms,
  updateProgramItem,
  updateSubjectProgram,
} from './programmes.service';
import type { SubjectProgram } from './programmes.types';

export const programKeys = {
  subjects: (schoolId: string, classroomId: string) => ['classroom-subject-programs', schoolId, classroomId] as const,
  allSubjects: (schoolId: string) => ['classroom-subject-programs', schoolId] as const,
  program: (programId: string) => ['subject-program', programId] as const,
};

export function classSubjectProgramsQuery(schoolId: string, classroomId: string) {
  return queryOptions({
    queryKey: programKeys.subjects(schoolId, classroomId),
    queryFn: () => listClassSubjectPrograms(schoolId, classroomId),
    enabled: Boolean(schoolId && classroomId),
  });
}

/** Reads the subject's programme, or creates it when the subject has none yet. */
export function openProgram(schoolId: string, classroomId: string, courseId: string, programId: string | null): Promise<SubjectProgram> {
  return programId ? getSubjectProgram(programId) : createSubjectProgram(schoolId, classroomId, courseId);
}

export type ProgramEdit =
  | { kind: 'description'; description: string | null }
  | { kind: 'add'; title: string; parentId: string | null }
  | { kind: 'rename'; itemId: string; title: string }
  | { kind: 'duration'; itemId: string; expectedDuration: number | null }
  | { kind: 'remove'; itemId: string };

function send(programId: string, edit: ProgramEdit): Promise<unknown> {
  switch (edit.kind) {
    case 'description':
      return updateSubjectProgram(programId, edit.description);
    case 'add':
      return addProgramItem(programId, edit.title, edit.parentId);
    case 'rename':
      return updateProgramItem(edit.itemId, { title: edit.title });
    case 'duration':
      return updateProgramItem(edit.itemId, { expectedDuration: edit.expectedDuration });
    case 'remove':
      return deleteProgramItem(edit.itemId);
  }
}

/** One change made in the editor; the class's subject list is read again after it. */
export function useEditProgram(schoolId: string, classroomId: string, programId: string, options?: WriteOptions<unknown, ProgramEdit>) {
  return useWrite({ mutationFn: (edit: ProgramEdit) => send(programId, edit), refresh: () => [programKeys.subjects(schoolId, classroomId)] }, options);
}

export function useDeleteProgram(schoolId: string, classroomId: string, options?: WriteOptions<unknown, string>) {
  return useWrite({ mutationFn: deleteSubjectProgram, refresh: () => [programKeys.subjects(schoolId, classroomId)] }, options);
}

export function refreshSubjects(queryClient: QueryClient, schoolId: string, classroomId: string) {
  return queryClient.invalidateQueries({ queryKey: programKeys.subjects(schoolId, classroomId) });
}
