import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { Exercise, ExerciseCompletions, ExerciseInput } from './exercises.types';

const id = encodeURIComponent;
/** These requests ask for plain JSON. */
const PLAIN = { contentType: 'application/json', accept: 'application/json' } as const;

export function listExercises(courseId: string, classroomId: string, periodId: string): Promise<{ items: Exercise[] }> {
  return apiClient.get(`/api/courses/${id(courseId)}/classrooms/${id(classroomId)}/exercises${listQuery({ periodId })}`, PLAIN);
}

export interface ExerciseTarget {
  courseId: string;
  classroomId: string;
  periodId: string;
  membershipId: string;
}

/** A new exercise: the empty due date and description are left out. */
export function createExercise(target: ExerciseTarget, input: ExerciseInput): Promise<unknown> {
  const body: Record<string, unknown> = { ...target, title: input.title, date: input.date };
  if (input.dueDate) body.dueDate = input.dueDate;
  if (input.description) body.description = input.description;
  return apiClient.post('/api/exercises', body, { ...PLAIN, offlineDescription: 'Nouvel exercice' });
}

/** An edit: the empty due date and description are sent as null (cleared). */
export function updateExercise(exerciseId: string, input: ExerciseInput): Promise<unknown> {
  return apiClient.patch(
    `/api/exercises/${id(exerciseId)}`,
    { title: input.title, date: input.date, dueDate: input.dueDate || null, description: input.description || null },
    { ...PLAIN, offlineDescription: "Modification d'un exercice" },
  );
}

export function deleteExercise(exerciseId: string): Promise<unknown> {
  return apiClient.delete(`/api/exercises/${id(exerciseId)}`, { ...PLAIN, offlineDescription: "Suppression d'un exercice" });
}

export function getExerciseCompletions(exerciseId: string): Promise<ExerciseCompletions> {
  return apiClient.get(`/api/exercises/${id(exerciseId)}/completions`, PLAIN);
}

export function saveExerciseCompletions(
  exerciseId: string,
  completions: { studentId: string; isCompleted: boolean; comment: string | null }[],
): Promise<unknown> {
  return apiClient.post(`/api/exercises/${id(exerciseId)}/completions`, { completions }, { ...PLAIN, offlineDescription: "Suivi d'un exercice" });
}
