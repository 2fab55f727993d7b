import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { paymentMethodsQuery } from '@/views/enrolment';
import {
  addBudgetLine,
  createBudget,
  createDonation,
  createRecette,
  deleteBudgetLine,
  deleteDonation,
  deleteRecette,
  getAccountingStats,
  getAdvancedAccountingStats,
  getBudget,
  listBudgetTemplates,
  listDonations,
  listGlobalRevenues,
  listRevenues,
  updateBudgetLine,
  updateDonation,
  updateRecette,
  type BookFilter,
} from './books.service';
import type { BudgetCategory, BudgetLineInput, DonationInput, RecetteInput } from './books.types';

export const bookKeys = {
  revenues: (schoolId: string) => ['school-revenues', schoolId] as const,
  revenueList: (schoolId: string, f: BookFilter) => ['school-revenues', schoolId, f] as const,
  globalRevenues: (schoolId: string) => ['school-global-revenues', schoolId] as const,
  globalRevenueList: (schoolId: string, f: BookFilter) => ['school-global-revenues', schoolId, f] as const,
  donations: (schoolId: string) => ['school-donations', schoolId] as const,
  donationList: (schoolId: string, f: BookFilter) => ['school-donations', schoolId, f] as const,
  budget: (schoolId: string) => ['school-budget', schoolId] as const,
  templates: (type?: BudgetCategory) => ['budget-item-templates', type ?? ''] as const,
  stats: (schoolId: string) => ['accounting-stats', schoolId] as const,
  advancedStats: (schoolId: string) => ['advanced-accounting-stats', schoolId] as const,
};

/** The lists are read again at every visit; the previous rows stay (dimmed) while another page loads. */
const list = { staleTime: 0, placeholderData: keepPreviousData } as const;

export const revenuesQuery = (schoolId: string, f: BookFilter) =>
  queryOptions({ queryKey: bookKeys.revenueList(schoolId, f), queryFn: () => listRevenues(schoolId, f), enabled: !!schoolId, ...list });
export const globalRevenuesQuery = (schoolId: string, f: BookFilter) =>
  queryOptions({ queryKey: bookKeys.globalRevenueList(schoolId, f), queryFn: () => listGlobalRevenues(schoolId, f), enabled: !!schoolId, ...list });
export const donationsQuery = (schoolId: string, f: BookFilter) =>
  queryOptions({ queryKey: bookKeys.donationList(schoolId, f), queryFn: () => listDonations(schoolId, f), enabled: !!schoolId, ...list });
export const budgetQuery = (schoolId: string) =>
  queryOptions({ queryKey: bookKeys.budget(schoolId), queryFn: () => getBudget(schoolId), enabled: !!schoolId, staleTime: 0 });
export const budgetTemplatesQuery = (type?: BudgetCategory) =>
  queryOptions({ queryKey: bookKeys.templates(type), queryFn: () => listBudgetTemplates(type), staleTime: 5 * 60_000 });
export const accountingStatsQuery = (schoolId: string) =>
  queryOptions({ queryKey: bookKeys.stats(schoolId), queryFn: () => getAccountingStats(schoolId), enabled: !!schoolId, staleTime: 0 });
export const advancedStatsQuery = (schoolId: string) =>
  queryOptions({ queryKey: bookKeys.advancedStats(schoolId), queryFn: () => getAdvancedAccountingStats(schoolId), enabled: !!schoolId, staleTime: 0 });
/** The school's payment methods (those of the year in progress). */
export const methodsQuery = (schoolId: string) => paymentMethodsQuery(schoolId, undefined);

type Saved = { message?: string; recette?: { id: string } };
type SavedDonation = { message?: string; donation?: { id: string } };
type Message = { message?: string };

const revenueRefresh = (schoolId: string) => () => [bookKeys.revenues(schoolId), bookKeys.globalRevenues(schoolId), bookKeys.budget(schoolId)];
const donationRefresh = (schoolId: string) => () => [bookKeys.donations(schoolId), bookKeys.budget(schoolId)];

/** Creates (no id) or updates a manual revenue. */
export function useSaveRecette(schoolId: string, options?: WriteOptions<Saved, { id: string | null; body: RecetteInput }>) {
  return useWrite(
    { mutationFn: ({ id, body }: { id: string | null; body: RecetteInput }) => (id ? updateRecette(id, body) : createRecette(schoolId, body)), refresh: revenueRefresh(schoolId) },
    options,
  );
}
export function useDeleteRecette(schoolId: string, options?: WriteOptions<Message, string>) {
  return useWrite({ mutationFn: (id: string) => deleteRecette(id), refresh: revenueRefresh(schoolId) }, options);
}
export function useSaveDonation(schoolId: string, options?: WriteOptions<SavedDonation, { id: string | null; body: DonationInput }>) {
  return useWrite(
    { mutationFn: ({ id, body }: { id: string | null; body: DonationInput }) => (id ? updateDonation(id, body) : createDonation(schoolId, body)), refresh: donationRefresh(schoolId) },
    options,
  );
}
export function useDeleteDonation(schoolId: string, options?: WriteOptions<Message, string>) {
  return useWrite({ mutationFn: (id: string) => deleteDonation(id), refresh: donationRefresh(schoolId) }, options);
}
export function useCreateBudget(schoolId: string) {
  return useWrite({ mutationFn: (body: { title?: string | null; description?: string | null; yearId?: string }) => createBudget(schoolId, body), refresh: () => [bookKeys.budget(schoolId)] });
}
export function useSaveBudgetLine(schoolId: string) {
  return useWrite({
    mutationFn: ({ budgetId, lineId, body }: { budgetId: string; lineId: string | null; body: BudgetLineInput }) =>
      lineId ? updateBudgetLine(budgetId, lineId, body) : addBudgetLine(budgetId, body),
    refresh: () => [bookKeys.budget(schoolId)],
  });
}
export function useDeleteBudgetLine(schoolId: string) {
  return useWrite({ mutationFn: ({ budgetId, lineId }: { budgetId: string; lineId: string }) => deleteBudgetLine(budgetId, lineId), refresh: () => [bookKeys.budget(schoolId)] });
}
