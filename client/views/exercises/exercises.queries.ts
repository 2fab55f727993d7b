import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  createExercise,
  deleteExercise,
  getExerciseCompletions,
  listExercises,
  saveExerciseCompletions,
  updateExercise,
  type ExerciseTarget,
} from './exercises.service';
import type { ExerciseInput } from './exercises.types';

export const exerciseKeys = {
  all: ['exercises'] as const,
  list: (courseId: string, classroomId: string, periodId: string) => ['exercises', courseId, classroomId, periodId] as const,
  completions: (exerciseId: string) => ['exercise-completions', exerciseId] as const,
};

export function exercisesQuery(courseId: string, classroomId: string, periodId: string) {
  return queryOptions({
    queryKey: exerciseKeys.list(courseId, classroomId, periodId),
    queryFn: async () => (await listExercises(courseId, classroomId, periodId)).items ?? [],
    enabled: Boolean(courseId && classroomId && periodId),
  });
}

export function exerciseCompletionsQuery(exerciseId: string) {
  return queryOptions({
    queryKey: exerciseKeys.completions(exerciseId),
    queryFn: () => getExerciseCompletions(exerciseId),
    staleTime: 0,
  });
}

export type SaveExerciseVars = { exerciseId?: string; input: ExerciseInput };

/** Creates an exercise, or edits the one named; the exercise lists are read again. */
export function useSaveExercise(target: ExerciseTarget, options?: WriteOptions<unknown, SaveExerciseVars>) {
  return useWrite(
    {
      mutationFn: ({ exerciseId, input }: SaveExerciseVars) => (exerciseId ? updateExercise(exerciseId, input) : createExercise(target, input)),
      refresh: () => [exerciseKeys.all],
    },
    options,
  );
}

export function useDeleteExercise(options?: WriteOptions<unknown, string>) {
  return useWrite({ mutationFn: deleteExercise, refresh: () => [exerciseKeys.all] }, options);
}

export type CompletionLine = { studentId: string; isCompleted: boolean; comment: string | null };

export function useSaveCompletions(exerciseId: string, options?: WriteOptions<unknown, CompletionLine[]>) {
  return useWrite(
    {
      mutationFn: (lines: CompletionLine[]) => saveExerciseCompletions(exerciseId, lines),
      refresh: () => [exerciseKeys.all, exerciseKeys.completions(exerciseId)],
    },
    options,
  );
}
