import type { Attachment } from './directory.types';

export interface ListView {
  currentPage: number;
  totalPages: number;
  totalItems: number;
}
export interface YearRef {
  id: string;
  label: string;
}
export interface MonthSummary {
  key: string;
  label: string;
  total: number;
  count: number;
}
export interface Ref {
  id: string;
}
export interface AccountRef {
  id: string;
  label: string;
  name: string;
}
export interface LineRef {
  id: string;
  name: string;
}

/** Tuition and summer-course payments are read-only here; manual revenues are the book's own. */
export type RevenueSource = 'tuition' | 'manual' | 'summer';
export type RevenueType = 'don' | 'vente';

export interface RevenueItem {
  id: string;
  date: string;
  source: RevenueSource;
  sourceLabel: string;
  type: RevenueType | null;
  typeLabel: string | null;
  label: string;
  amount: number;
  receiptNumber?: string | null;
  payer?: string | null;
  reference: string | null;
  classroom?: { fullName: string } | null;
  documents: Attachment[];
  operationAccount: AccountRef | null;
  treasuryAccount: AccountRef | null;
  budgetLine: LineRef | null;
  method: string | null;
  methodLabel: string | null;
  notes: string | null;
  client: Ref | null;
  donor: Ref | null;
  editable: boolean;
}

export interface RevenueList {
  items: RevenueItem[];
  view: ListView;
  year?: YearRef | null;
  summary?: {
    total: number;
    count: number;
    bySource: { source: RevenueSource; label: string; total: number }[];
    byMonth: MonthSummary[];
  };
}

export interface RecetteInput {
  type: RevenueType;
  label: string;
  amount: number;
  receivedAt: string;
  method: string | null;
  reference: string | null;
  notes: string | null;
  budgetLineId: string | null;
  operationAccountId: string | null;
  treasuryAccountId: string | null;
  clientId: string | null;
  donorId: string | null;
  yearId?: string;
}

export type LedgerColor = 'slate' | 'emerald' | 'violet' | 'rose' | 'amber' | 'sky';
export interface GlobalRevenueItem {
  id: string;
  date: string;
  type: string;
  typeLabel: string;
  label: string;
  paymentReference?: string | null;
  reference?: string | null;
  methodLabel: string | null;
  treasuryAccount: { name: string } | null;
  budgetLine: { name: string } | null;
  amount: number;
}
export interface GlobalRevenueList {
  items: GlobalRevenueItem[];
  view: ListView;
  year?: YearRef | null;
  summary?: { total: number; count: number; byType: { type: string; label: string; total: number; color: LedgerColor }[] };
}

export type BeneficiaryType = 'student' | 'parent' | 'teacher' | 'staff' | 'organization' | 'company' | 'other';
export interface ExternalDonation {
  id: string;
  date: string;
  amount: number;
  beneficiaryType: BeneficiaryType;
  beneficiaryTypeLabel: string;
  beneficiaryName: string;
  beneficiaryCompanyName: string | null;
  beneficiaryFirstname: string | null;
  beneficiaryLastname: string | null;
  beneficiaryPhone: string | null;
  beneficiaryEmail: string | null;
  beneficiaryAddress: string | null;
  beneficiaryIdNumber: string | null;
  purpose: string;
  receiptNumber: string;
  reference: string | null;
  method: string | null;
  methodLabel: string | null;
  notes: string | null;
  operationAccount: AccountRef | null;
  treasuryAccount: AccountRef | null;
  budgetLine: LineRef | null;
  documents: Attachment[];
}
export interface DonationList {
  items: ExternalDonation[];
  view: ListView;
  year?: YearRef | null;
  summary?: { total: number; count: number; byType: { type: BeneficiaryType; label: string; total: number }[]; byMonth: MonthSummary[] };
}
export interface DonationInput {
  beneficiaryType: BeneficiaryType;
  beneficiaryName: string | null;
  beneficiaryFirstname: string | null;
  beneficiaryLastname: string | null;
  beneficiaryPhone: string | null;
  beneficiaryEmail: string | null;
  beneficiaryAddress: string | null;
  beneficiaryIdNumber: string | null;
  purpose: string;
  amount: number;
  paidAt: string;
  method: string | null;
  reference: string | null;
  notes: string | null;
  budgetLineId: string | null;
  operationAccountId: string | null;
  treasuryAccountId: string | null;
  yearId?: string;
}

export type BudgetCategory = 'revenue' | 'expense';
export interface BudgetLine {
  id: string;
  category: BudgetCategory;
  template: { id: string; name: string };
  rubric: { name: string } | null;
  name: string;
  plannedAmount: number;
  actualAmount: number;
  executionRate: number;
  autoSource: 'tuition' | null;
  notes: string | null;
}
export interface Budget {
  id: string;
  title: string;
  description: string | null;
  isEditable: boolean;
  plannedRevenue: number;
  actualRevenue: number;
  plannedExpense: number;
  actualExpense: number;
  balance: number;
  isBalanced: boolean;
  revenueLines: BudgetLine[];
  expenseLines: BudgetLine[];
}
export interface BudgetAnswer {
  budget: Budget | null;
  year?: YearRef | null;
}
export interface BudgetTemplate {
  id: string;
  name: string;
  rubric: { name: string } | null;
  type: BudgetCategory;
}
export interface BudgetLineInput {
  templateId?: string;
  plannedAmount: number;
  notes?: string | null;
  autoSource?: 'tuition' | null;
}

export interface PaymentMethod {
  method: string;
  label: string;
}

export interface AccountingStats {
  year?: YearRef | null;
  totalRevenue: number;
  tuitionCollected: number;
  expectedFees: number;
  payrollTotal: number;
  payrollPaid: number;
  collectionRate: number;
  tuitionPending: number;
  taxTotal: number;
}
export interface AdvancedMonth {
  key: string;
  label: string;
  shortLabel: string;
  revenue: number;
  expense: number;
}
export interface AdvancedAccountingStats {
  year?: YearRef | null;
  summary: { totalRevenue: number; revenueCount: number; totalExpense: number; expenseCount: number; balance: number };
  byMonth: AdvancedMonth[];
}
