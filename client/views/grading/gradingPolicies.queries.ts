import { queryOptions, useMutation } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { deleteGradingPolicy, listGradingPolicies, saveGradingPolicy, testFormula } from './gradingPolicies.service';
import type { FormulaTestAnswer, FormulaTestBody, GradingPolicyBody } from './grading.types';

export const gradingPolicyKeys = {
  all: ['grading-policies'] as const,
  school: (schoolId: string) => ['grading-policies', schoolId] as const,
  year: (schoolId: string, yearId: string) => ['grading-policies', schoolId, yearId] as const,
};

export function gradingPoliciesQuery(schoolId: string, yearId: string | undefined) {
  return queryOptions({
    queryKey: gradingPolicyKeys.year(schoolId, yearId ?? ''),
    queryFn: () => listGradingPolicies(schoolId, yearId!),
    enabled: Boolean(yearId),
  });
}

type Options<TVars> = WriteOptions<unknown, TVars>;

export function useSaveGradingPolicy(schoolId: string, options?: Options<GradingPolicyBody>) {
  return useWrite({ mutationFn: (body) => saveGradingPolicy(schoolId, body), refresh: () => [gradingPolicyKeys.school(schoolId)] }, options);
}

export function useDeleteGradingPolicy(schoolId: string, options?: Options<string>) {
  return useWrite({ mutationFn: deleteGradingPolicy, refresh: () => [gradingPolicyKeys.school(schoolId)] }, options);
}

/** The formula test: changes nothing, so nothing is refreshed. */
export function useTestFormula() {
  return useMutation<FormulaTestAnswer, Error, FormulaTestBody>({ mutationFn: testFormula });
}
