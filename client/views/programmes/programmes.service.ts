import { apiClient } from '@/core/api';
import type { ClassSubjectPrograms, SubjectProgram } from './programmes.types';

const id = encodeURIComponent;

export function listClassSubjectPrograms(schoolId: string, classroomId: string): Promise<ClassSubjectPrograms> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classrooms/${id(classroomId)}/subject-programs`);
}

/** Creates the programme of a course in a class (the server answers the existing one when there is one). */
export function createSubjectProgram(schoolId: string, classroomId: string, courseId: string): Promise<SubjectProgram> {
  return apiClient.post(
    `/api/schools/${id(schoolId)}/classrooms/${id(classroomId)}/courses/${id(courseId)}/program`,
    { description: null },
    { skipOfflineQueue: true },
  );
}

export function getSubjectProgram(programId: string): Promise<SubjectProgram> {
  return apiClient.get(`/api/subject-programs/${id(programId)}`);
}

export function updateSubjectProgram(programId: string, description: string | null): Promise<SubjectProgram> {
  return apiClient.patch(`/api/subject-programs/${id(programId)}`, { description }, { offlineDescription: 'Description du programme' });
}

export function deleteSubjectProgram(programId: string): Promise<unknown> {
  return apiClient.delete(`/api/subject-programs/${id(programId)}`, { offlineDescription: 'Suppression du programme' });
}

export function addProgramItem(programId: string, title: string, parentId: string | null): Promise<SubjectProgram> {
  return apiClient.post(`/api/subject-programs/${id(programId)}/items`, { title, parentId }, { offlineDescription: 'Ajout au programme' });
}

export function updateProgramItem(itemId: string, change: { title: string } | { expectedDuration: number | null }): Promise<SubjectProgram> {
  return apiClient.patch(`/api/program-items/${id(itemId)}`, change, { offlineDescription: 'Modification du programme' });
}

export function deleteProgramItem(itemId: string): Promise<SubjectProgram> {
  return apiClient.delete(`/api/program-items/${id(itemId)}`, { offlineDescription: 'Suppression dans le programme' });
}
