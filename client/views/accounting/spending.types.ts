import type { Attachment } from './directory.types';

export type ExpenseStatus = 'unpaid' | 'partial' | 'paid';

/** The AIB booked with an expense payment. */
export interface PaymentAib {
  id: string;
  type: AibType;
  typeLabel: string;
  amount: number;
}
export interface ExpensePayment {
  id: string;
  amount: number;
  /** The school's local date and time, "2026-11-04T09:30". */
  paidAt: string;
  treasuryAccount: { name: string } | null;
  reference: string | null;
  aibs: PaymentAib[];
}

export interface Ref {
  id: string;
  label?: string;
  name?: string;
}

/** A purchase from a supplier, paid in one or several payments. */
export interface Expense {
  id: string;
  date: string;
  supplier: { id: string; name: string } | null;
  productName: string;
  quantity: number;
  unitPrice: number;
  amount: number;
  amountPaid: number;
  remaining: number;
  status: ExpenseStatus;
  statusLabel: string;
  reference: string | null;
  notes: string | null;
  operationAccount: Ref | null;
  budgetLine: Ref | null;
  documents: Attachment[];
  payments: ExpensePayment[];
}

export interface MonthSummary {
  key: string;
  label: string;
  total: number;
  count: number;
}
export interface ListView {
  currentPage: number;
  totalPages: number;
  totalItems: number;
}
export interface YearRef {
  id: string;
  label: string;
}

export interface ExpenseList {
  items: Expense[];
  view: ListView;
  year?: YearRef;
  summary?: { total: number; totalPaid: number; totalRemaining: number; count: number; byMonth: MonthSummary[] };
}
export interface ExpenseFilter {
  status?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export interface ExpenseLineInput {
  operationAccountId: string | null;
  supplierId: string | null;
  productName: string;
  quantity: number;
  unitPrice: number;
}
export interface ExpenseBatchInput {
  yearId: string | undefined;
  expenseDate: string;
  budgetLineId: string | null;
  lines: ExpenseLineInput[];
}
export interface ExpenseUpdateInput {
  productName: string;
  quantity: number;
  unitPrice: number;
  operationAccountId: string | null;
  budgetLineId: string | null;
  supplierId: string | null;
  reference: string | null;
  notes: string | null;
}
export interface AibInput {
  amount: number;
  rate: string | null;
}
export interface ExpensePaymentInput {
  paidAt: string;
  amount: number;
  treasuryAccountId: string | null;
  reference: string | null;
  withheld?: AibInput;
  invoiced?: AibInput;
}

export type AibType = 'withheld' | 'invoiced';
export interface AibRecord {
  id: string;
  date: string;
  type: AibType;
  typeLabel: string;
  supplier: { name: string } | null;
  depense: { productName: string } | null;
  paymentReference: string | null;
  rate: number | null;
  amount: number;
}
export interface AibList {
  items: AibRecord[];
  year?: YearRef;
  summary?: { totalWithheld: number; totalInvoiced: number; total: number; count: number };
}

export type MissionType = 'internal' | 'external';
export interface Mission {
  id: string;
  date: string;
  type: MissionType;
  typeLabel: string;
  typeColor: string;
  object: string;
  reference: string;
  externalReference: string | null;
  missionary: { id: string; type: 'teacher' | 'employee'; name: string; position: string };
  location: string;
  itinerary: string | null;
  departureDate: string;
  returnDate: string;
  transportationMode: string | null;
  missionaryIdDocument: string | null;
  transportCost: number;
  foodCost: number;
  accommodationCost: number;
  communicationCost: number;
  amount: number;
  method: string | null;
  methodLabel: string | null;
  notes: string | null;
  operationAccount: Ref | null;
  treasuryAccount: Ref | null;
  budgetLine: Ref | null;
  documents: Attachment[];
}
export interface MissionList {
  items: Mission[];
  view: ListView;
  year?: YearRef;
  summary?: { total: number; count: number; byType: { type: string; label: string; total: number }[]; byMonth: MonthSummary[] };
}
export interface MissionFilter {
  type?: string;
  method?: string;
  search?: string;
  page?: number;
  limit?: number;
}
export interface MissionInput {
  type: MissionType;
  object: string;
  location: string;
  itinerary: string | null;
  departureDate: string;
  returnDate: string;
  transportationMode: string | null;
  missionaryIdDocument: string | null;
  beneficiaryType: 'teacher' | 'employee';
  beneficiaryId: string;
  transportCost: number;
  foodCost: number;
  accommodationCost: number;
  communicationCost: number;
  budgetLineId: string | null;
  operationAccountId: string | null;
  treasuryAccountId: string | null;
  method: string | null;
  reference: string | null;
  paidAt: string;
  notes: string | null;
  yearId?: string;
}
