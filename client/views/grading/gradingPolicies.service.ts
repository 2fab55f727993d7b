import { apiClient } from '@/core/api';
import type { FormulaTestAnswer, FormulaTestBody, GradingPolicyBody, GradingPolicyList } from './grading.types';

const id = encodeURIComponent;

export function listGradingPolicies(schoolId: string, yearId: string): Promise<GradingPolicyList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/grading-policy?yearId=${id(yearId)}`);
}

export function saveGradingPolicy(schoolId: string, body: GradingPolicyBody): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/grading-policy`, body, { offlineDescription: 'Politique de notation' });
}

export function deleteGradingPolicy(policyId: string): Promise<unknown> {
  return apiClient.delete(`/api/grading-policies/${id(policyId)}`);
}

/** Asks the server to evaluate a formula on sample grades; never put in the offline queue. */
export function testFormula(body: FormulaTestBody): Promise<FormulaTestAnswer> {
  return apiClient.post('/api/grading/test-formula', body, { skipOfflineQueue: true });
}
