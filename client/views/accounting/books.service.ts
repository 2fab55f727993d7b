import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type {
  AccountingStats,
  AdvancedAccountingStats,
  BudgetAnswer,
  BudgetLineInput,
  BudgetTemplate,
  BudgetCategory,
  DonationInput,
  DonationList,
  GlobalRevenueList,
  RecetteInput,
  RevenueList,
} from './books.types';

const id = encodeURIComponent;
type Message = { message?: string };

export interface BookFilter {
  source?: string;
  type?: string;
  method?: string;
  search?: string;
  page?: number;
}

const PAGE_SIZE = 20;

export function listRevenues(schoolId: string, f: BookFilter): Promise<RevenueList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/revenues${listQuery({ method: f.method, source: f.source, search: f.search, page: f.page, limit: PAGE_SIZE })}`);
}
export function createRecette(schoolId: string, body: RecetteInput): Promise<Message & { recette?: { id: string } }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/recettes`, body, { offlineDescription: `Recette : ${body.label}` });
}
export function updateRecette(recetteId: string, body: RecetteInput): Promise<Message & { recette?: { id: string } }> {
  return apiClient.put(`/api/recettes/${id(recetteId)}`, body, { offlineDescription: `Modification de la recette : ${body.label}` });
}
export function deleteRecette(recetteId: string): Promise<Message> {
  return apiClient.delete(`/api/recettes/${id(recetteId)}`, { offlineDescription: "Suppression d'une recette" });
}
export const recetteReceiptPath = (recetteId: string) => `/api/recettes/${id(recetteId)}/receipt`;

export function listGlobalRevenues(schoolId: string, f: BookFilter): Promise<GlobalRevenueList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/global-revenues${listQuery({ type: f.type, search: f.search, page: f.page, limit: PAGE_SIZE })}`);
}

export function listDonations(schoolId: string, f: BookFilter): Promise<DonationList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/donations-externes${listQuery({ method: f.method, type: f.type, search: f.search, page: f.page, limit: PAGE_SIZE })}`);
}
export function createDonation(schoolId: string, body: DonationInput): Promise<Message & { donation?: { id: string } }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/donations-externes`, body, { offlineDescription: `Donation : ${body.purpose}` });
}
export function updateDonation(donationId: string, body: DonationInput): Promise<Message & { donation?: { id: string } }> {
  return apiClient.put(`/api/donations-externes/${id(donationId)}`, body, { offlineDescription: `Modification de la donation : ${body.purpose}` });
}
export function deleteDonation(donationId: string): Promise<Message> {
  return apiClient.delete(`/api/donations-externes/${id(donationId)}`, { offlineDescription: "Suppression d'une donation" });
}
export const donationReceiptPath = (donationId: string) => `/api/donations-externes/${id(donationId)}/receipt`;

export function getBudget(schoolId: string): Promise<BudgetAnswer> {
  return apiClient.get(`/api/schools/${id(schoolId)}/budget`);
}
export function createBudget(schoolId: string, body: { title?: string | null; description?: string | null; yearId?: string }): Promise<Message> {
  return apiClient.post(`/api/schools/${id(schoolId)}/budget`, body, { offlineDescription: "Création d'un budget" });
}
export function addBudgetLine(budgetId: string, body: BudgetLineInput): Promise<Message> {
  return apiClient.post(`/api/budgets/${id(budgetId)}/lines`, body, { offlineDescription: "Ajout d'une ligne au budget" });
}
export function updateBudgetLine(budgetId: string, lineId: string, body: BudgetLineInput): Promise<Message> {
  return apiClient.put(`/api/budgets/${id(budgetId)}/lines/${id(lineId)}`, body, { offlineDescription: "Modification d'une ligne du budget" });
}
export function deleteBudgetLine(budgetId: string, lineId: string): Promise<Message> {
  return apiClient.delete(`/api/budgets/${id(budgetId)}/lines/${id(lineId)}`, { offlineDescription: "Suppression d'une ligne du budget" });
}
export function listBudgetTemplates(type?: BudgetCategory): Promise<{ items: BudgetTemplate[] }> {
  return apiClient.get(`/api/budget-item-templates${listQuery({ type })}`);
}

export function getAccountingStats(schoolId: string): Promise<AccountingStats> {
  return apiClient.get(`/api/schools/${id(schoolId)}/accounting-stats`);
}
export function getAdvancedAccountingStats(schoolId: string): Promise<AdvancedAccountingStats> {
  return apiClient.get(`/api/schools/${id(schoolId)}/advanced-accounting-stats`);
}
