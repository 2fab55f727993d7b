import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { directoryKeys } from './directory.queries';
import { cancelHrOperation, createEmployee, createHrOperation, deleteEmployee, listHrOperations, updateEmployee } from './rh-payes.service';
import type { EmployeeInput, HrKind, HrOperationFilter, HrOperationInput } from './rh-payes.types';

export const rhPayesKeys = {
  employees: (schoolId: string) => ['school-employees', schoolId] as const,
  operations: (kind: HrKind, schoolId: string) => [`school-${kind}`, schoolId] as const,
  operationList: (kind: HrKind, schoolId: string, filter: HrOperationFilter) =>
    [`school-${kind}`, schoolId, { search: filter.search ?? '', status: filter.status ?? '', page: filter.page ?? 1 }] as const,
};

export const hrOperationsQuery = (kind: HrKind, schoolId: string, filter: HrOperationFilter) =>
  queryOptions({
    queryKey: rhPayesKeys.operationList(kind, schoolId, filter),
    queryFn: () => listHrOperations(kind, schoolId, filter),
    enabled: !!schoolId,
    placeholderData: keepPreviousData,
  });

type Message = { message?: string };
const employeeKeys = (schoolId: string) => [rhPayesKeys.employees(schoolId), directoryKeys.beneficiaries(schoolId)];

export function useCreateEmployee(schoolId: string, options?: WriteOptions<Message, EmployeeInput>) {
  return useWrite({ mutationFn: (body: EmployeeInput) => createEmployee(schoolId, body), refresh: () => employeeKeys(schoolId) }, options);
}
export function useUpdateEmployee(schoolId: string, options?: WriteOptions<Message, { employeeId: string; body: EmployeeInput }>) {
  return useWrite(
    { mutationFn: ({ employeeId, body }: { employeeId: string; body: EmployeeInput }) => updateEmployee(employeeId, body), refresh: () => employeeKeys(schoolId) },
    options,
  );
}
export function useDeleteEmployee(schoolId: string, options?: WriteOptions<Message, string>) {
  return useWrite({ mutationFn: (employeeId: string) => deleteEmployee(employeeId), refresh: () => employeeKeys(schoolId) }, options);
}
export function useCreateHrOperation(kind: HrKind, schoolId: string, options?: WriteOptions<Message, HrOperationInput>) {
  return useWrite({ mutationFn: (body: HrOperationInput) => createHrOperation(kind, schoolId, body), refresh: () => [rhPayesKeys.operations(kind, schoolId)] }, options);
}
export function useCancelHrOperation(kind: HrKind, schoolId: string, options?: WriteOptions<Message, { id: string; reason: string }>) {
  return useWrite(
    { mutationFn: ({ id, reason }: { id: string; reason: string }) => cancelHrOperation(kind, id, reason), refresh: () => [rhPayesKeys.operations(kind, schoolId)] },
    options,
  );
}
