import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  createAssessment,
  deleteAssessment,
  getAverages,
  getClassPolicy,
  getGradeSheet,
  listAssessments,
  saveGrades,
  updateAssessment,
} from './assessments.service';
import type { AssessmentBody, GradeWrite, NewAssessmentBody } from './grading.types';

export const assessmentKeys = {
  classPolicy: (classroomId: string) => ['grading-policy', classroomId] as const,
  all: ['assessments'] as const,
  list: (courseId: string, classroomId: string, periodId: string) => ['assessments', courseId, classroomId, periodId] as const,
  grades: (assessmentId: string) => ['assessment-grades', assessmentId] as const,
  allAverages: ['student-averages'] as const,
  averages: (courseId: string, classroomId: string, periodId: string) => ['student-averages', courseId, classroomId, periodId] as const,
};

export function classPolicyQuery(classroomId: string) {
  return queryOptions({ queryKey: assessmentKeys.classPolicy(classroomId), queryFn: () => getClassPolicy(classroomId), enabled: Boolean(classroomId), retry: false });
}

export function assessmentsQuery(courseId: string, classroomId: string, periodId: string) {
  return queryOptions({
    queryKey: assessmentKeys.list(courseId, classroomId, periodId),
    queryFn: () => listAssessments(courseId, classroomId, periodId),
    select: (answer) => answer.items ?? [],
    enabled: Boolean(courseId && classroomId && periodId),
  });
}

export function gradeSheetQuery(assessmentId: string) {
  return queryOptions({ queryKey: assessmentKeys.grades(assessmentId), queryFn: () => getGradeSheet(assessmentId) });
}

export function averagesQuery(courseId: string, classroomId: string, periodId: string) {
  return queryOptions({
    queryKey: assessmentKeys.averages(courseId, classroomId, periodId),
    queryFn: () => getAverages(courseId, classroomId, periodId),
    enabled: Boolean(courseId && classroomId && periodId),
  });
}

type Options<TVars> = WriteOptions<unknown, TVars>;

export type AssessmentWrite = { id: string; body: AssessmentBody } | { id?: undefined; body: NewAssessmentBody };

/** Creates an assessment, or changes it when `id` is given; the assessment lists and averages read again. */
export function useSaveAssessment(options?: Options<AssessmentWrite>) {
  return useWrite(
    {
      mutationFn: (w) => (w.id !== undefined ? updateAssessment(w.id, w.body) : createAssessment(w.body)),
      refresh: () => [assessmentKeys.all, assessmentKeys.allAverages],
    },
    options,
  );
}

export function useDeleteAssessment(options?: Options<string>) {
  return useWrite({ mutationFn: deleteAssessment, refresh: () => [assessmentKeys.all, assessmentKeys.allAverages] }, options);
}

/** Sends the changed lines of a grade sheet; its counts in the lists and the averages read again. */
export function useSaveGrades(assessmentId: string, options?: Options<GradeWrite[]>) {
  return useWrite(
    {
      mutationFn: (grades) => saveGrades(assessmentId, grades),
      refresh: () => [assessmentKeys.grades(assessmentId), assessmentKeys.all, assessmentKeys.allAverages],
    },
    options,
  );
}
