import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  createExpenses,
  createMission,
  deleteExpense,
  deleteExpensePayment,
  deleteMission,
  listAib,
  listExpenses,
  listMissions,
  payExpense,
  updateExpense,
  updateMission,
} from './spending.service';
import type { ExpenseBatchInput, ExpenseFilter, ExpensePaymentInput, ExpenseUpdateInput, MissionFilter, MissionInput } from './spending.types';

export const spendingKeys = {
  expenses: (schoolId: string) => ['school-expenses', schoolId] as const,
  expenseList: (schoolId: string, filter: ExpenseFilter) => ['school-expenses', schoolId, filter] as const,
  missions: (schoolId: string) => ['school-missions', schoolId] as const,
  missionList: (schoolId: string, filter: MissionFilter) => ['school-missions', schoolId, filter] as const,
  aib: (schoolId: string) => ['school-aib', schoolId] as const,
  aibList: (schoolId: string, type: string) => ['school-aib', schoolId, type] as const,
  /** The budget's realised amounts follow every expense and mission. */
  budget: (schoolId: string) => ['school-budget', schoolId] as const,
};

/** Accounting lists are read again on every display; the previous rows stay while another page loads. */
const listData = { staleTime: 0, placeholderData: keepPreviousData } as const;

export const expensesQuery = (schoolId: string, filter: ExpenseFilter) =>
  queryOptions({ queryKey: spendingKeys.expenseList(schoolId, filter), queryFn: () => listExpenses(schoolId, filter), enabled: !!schoolId, ...listData });
export const missionsQuery = (schoolId: string, filter: MissionFilter) =>
  queryOptions({ queryKey: spendingKeys.missionList(schoolId, filter), queryFn: () => listMissions(schoolId, filter), enabled: !!schoolId, ...listData });
export const aibQuery = (schoolId: string, type: string) =>
  queryOptions({ queryKey: spendingKeys.aibList(schoolId, type), queryFn: () => listAib(schoolId, { type: type || undefined }), enabled: !!schoolId, ...listData });

/** What an expense write makes stale: the expenses, the AIB records they carry, and the budget. */
const afterExpense = (schoolId: string) => [spendingKeys.expenses(schoolId), spendingKeys.aib(schoolId), spendingKeys.budget(schoolId)];
const afterMission = (schoolId: string) => [spendingKeys.missions(schoolId), spendingKeys.budget(schoolId)];

type Message = { message?: string };

export function useCreateExpenses(schoolId: string, options?: WriteOptions<Awaited<ReturnType<typeof createExpenses>>, ExpenseBatchInput>) {
  return useWrite({ mutationFn: (body: ExpenseBatchInput) => createExpenses(schoolId, body), refresh: () => afterExpense(schoolId) }, options);
}
export function useUpdateExpense(schoolId: string, options?: WriteOptions<Message, { expenseId: string; body: ExpenseUpdateInput }>) {
  return useWrite({ mutationFn: ({ expenseId, body }: { expenseId: string; body: ExpenseUpdateInput }) => updateExpense(expenseId, body), refresh: () => afterExpense(schoolId) }, options);
}
export function useDeleteExpense(schoolId: string, options?: WriteOptions<Message, string>) {
  return useWrite({ mutationFn: (expenseId: string) => deleteExpense(expenseId), refresh: () => afterExpense(schoolId) }, options);
}
export function usePayExpense(schoolId: string, options?: WriteOptions<Message, { expenseId: string; body: ExpensePaymentInput }>) {
  return useWrite({ mutationFn: ({ expenseId, body }: { expenseId: string; body: ExpensePaymentInput }) => payExpense(expenseId, body), refresh: () => afterExpense(schoolId) }, options);
}
export function useDeleteExpensePayment(schoolId: string, options?: WriteOptions<Message, string>) {
  return useWrite({ mutationFn: (paymentId: string) => deleteExpensePayment(paymentId), refresh: () => afterExpense(schoolId) }, options);
}
export function useSaveMission(schoolId: string, options?: WriteOptions<Awaited<ReturnType<typeof createMission>>, { missionId: string | null; body: MissionInput }>) {
  return useWrite(
    {
      mutationFn: ({ missionId, body }: { missionId: string | null; body: MissionInput }): ReturnType<typeof createMission> =>
        missionId ? updateMission(missionId, body) : createMission(schoolId, body),
      refresh: () => afterMission(schoolId),
    },
    options,
  );
}
export function useDeleteMission(schoolId: string, options?: WriteOptions<Message, string>) {
  return useWrite({ mutationFn: (missionId: string) => deleteMission(missionId), refresh: () => afterMission(schoolId) }, options);
}
