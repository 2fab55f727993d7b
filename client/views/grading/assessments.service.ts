import { apiClient } from '@/core/api';
import type { Assessment, AssessmentBody, AveragesAnswer, ClassPolicyContext, GradeSheet, GradeWrite, NewAssessmentBody } from './grading.types';

const id = encodeURIComponent;
/** These requests ask for and send plain JSON. */
const json = { accept: 'application/json', contentType: 'application/json' } as const;

export function getClassPolicy(classroomId: string): Promise<ClassPolicyContext> {
  return apiClient.get(`/api/classrooms/${id(classroomId)}/grading-policy`, json);
}

export function listAssessments(courseId: string, classroomId: string, periodId: string): Promise<{ items: Assessment[] }> {
  return apiClient.get(`/api/courses/${id(courseId)}/classrooms/${id(classroomId)}/assessments?periodId=${id(periodId)}`, json);
}

export function createAssessment(body: NewAssessmentBody): Promise<unknown> {
  return apiClient.post('/api/assessments', body, { ...json, offlineDescription: 'Nouvelle évaluation' });
}

export function updateAssessment(assessmentId: string, body: AssessmentBody): Promise<unknown> {
  return apiClient.patch(`/api/assessments/${id(assessmentId)}`, body, { ...json, offlineDescription: 'Modification d’une évaluation' });
}

export function deleteAssessment(assessmentId: string): Promise<unknown> {
  return apiClient.delete(`/api/assessments/${id(assessmentId)}`, json);
}

export function getGradeSheet(assessmentId: string): Promise<GradeSheet> {
  return apiClient.get(`/api/assessments/${id(assessmentId)}/grades`, json);
}

export function saveGrades(assessmentId: string, grades: GradeWrite[]): Promise<unknown> {
  return apiClient.post(`/api/assessments/${id(assessmentId)}/grades`, { grades }, { ...json, offlineDescription: 'Saisie des notes' });
}

export function getAverages(courseId: string, classroomId: string, periodId: string): Promise<AveragesAnswer> {
  return apiClient.get(`/api/courses/${id(courseId)}/classrooms/${id(classroomId)}/averages?periodId=${id(periodId)}`, json);
}
