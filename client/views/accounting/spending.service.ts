import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type {
  AibList,
  ExpenseBatchInput,
  ExpenseFilter,
  ExpenseList,
  ExpensePaymentInput,
  ExpenseUpdateInput,
  Expense,
  MissionFilter,
  MissionInput,
  MissionList,
} from './spending.types';

const id = encodeURIComponent;
type Message = { message?: string };

export function listExpenses(schoolId: string, filter: ExpenseFilter): Promise<ExpenseList> {
  const query = listQuery({ status: filter.status, search: filter.search, page: filter.page ? String(filter.page) : undefined, limit: filter.limit ? String(filter.limit) : undefined });
  return apiClient.get(`/api/schools/${id(schoolId)}/expenses${query}`);
}
/** The created expenses come back in the order of the lines (none when the write was queued offline). */
export function createExpenses(schoolId: string, body: ExpenseBatchInput): Promise<Message & { depenses?: Expense[] }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/depenses`, body, { offlineDescription: 'Saisie de dépenses' });
}
export function updateExpense(expenseId: string, body: ExpenseUpdateInput): Promise<Message> {
  return apiClient.put(`/api/depenses/${id(expenseId)}`, body, { offlineDescription: "Modification d'une dépense" });
}
export function deleteExpense(expenseId: string): Promise<Message> {
  return apiClient.delete(`/api/depenses/${id(expenseId)}`, { offlineDescription: "Suppression d'une dépense" });
}
export function payExpense(expenseId: string, body: ExpensePaymentInput): Promise<Message> {
  return apiClient.post(`/api/depenses/${id(expenseId)}/payments`, body, { offlineDescription: "Paiement d'une dépense" });
}
export function deleteExpensePayment(paymentId: string): Promise<Message> {
  return apiClient.delete(`/api/payments/${id(paymentId)}`, { offlineDescription: "Suppression d'un paiement de dépense" });
}

export function listAib(schoolId: string, filter: { type?: string }): Promise<AibList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/aib${listQuery({ type: filter.type })}`);
}

export function listMissions(schoolId: string, filter: MissionFilter): Promise<MissionList> {
  const query = listQuery({
    type: filter.type,
    method: filter.method,
    search: filter.search,
    page: filter.page ? String(filter.page) : undefined,
    limit: filter.limit ? String(filter.limit) : undefined,
  });
  return apiClient.get(`/api/schools/${id(schoolId)}/missions${query}`);
}
export function createMission(schoolId: string, body: MissionInput): Promise<Message & { mission?: { id: string } }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/missions`, body, { offlineDescription: "Création d'une mission" });
}
export function updateMission(missionId: string, body: MissionInput): Promise<Message> {
  return apiClient.put(`/api/missions/${id(missionId)}`, body, { offlineDescription: "Modification d'une mission" });
}
export function deleteMission(missionId: string): Promise<Message> {
  return apiClient.delete(`/api/missions/${id(missionId)}`, { offlineDescription: "Suppression d'une mission" });
}
