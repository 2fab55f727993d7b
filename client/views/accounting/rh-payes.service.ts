import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { EmployeeInput, HrKind, HrOperationFilter, HrOperationInput, HrOperationList } from './rh-payes.types';

export { listPayrollBeneficiaries } from './directory.service';

const id = encodeURIComponent;
type Message = { message?: string };

export function createEmployee(schoolId: string, body: EmployeeInput): Promise<Message & { id?: string }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/employees`, body, { offlineDescription: "Création d'un employé" });
}
export function updateEmployee(employeeId: string, body: EmployeeInput): Promise<Message> {
  return apiClient.put(`/api/employees/${id(employeeId)}`, body, { offlineDescription: "Modification d'un employé" });
}
export function deleteEmployee(employeeId: string): Promise<Message> {
  return apiClient.delete(`/api/employees/${id(employeeId)}`, { offlineDescription: "Suppression d'un employé" });
}

const kindWords: Record<HrKind, string> = {
  accomptes: "d'un accompte",
  avances: "d'une avance",
  prets: "d'un prêt",
  oppositions: "d'une opposition",
  primes: "d'une prime",
};

/** listAccomptes, listAvances, listPrets, listOppositions, listPrimes. */
export function listHrOperations(kind: HrKind, schoolId: string, filter: HrOperationFilter = {}): Promise<HrOperationList> {
  const query = listQuery({ yearId: filter.yearId, status: filter.status || undefined, search: filter.search || undefined, page: filter.page, limit: filter.limit });
  return apiClient.get(`/api/schools/${id(schoolId)}/${kind}${query}`);
}
/** createAccompte, createAvance, createPret, createOpposition, createPrime. */
export function createHrOperation(kind: HrKind, schoolId: string, body: HrOperationInput): Promise<Message & { id?: string }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/${kind}`, body, { offlineDescription: `Création ${kindWords[kind]}` });
}
/** cancelAccompte, cancelAvance, cancelPret, cancelOpposition, cancelPrime. */
export function cancelHrOperation(kind: HrKind, operationId: string, cancellationReason: string): Promise<Message> {
  return apiClient.post(`/api/${kind}/${id(operationId)}/cancel`, { cancellationReason }, { offlineDescription: `Annulation ${kindWords[kind]}` });
}
