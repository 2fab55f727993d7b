export type ContractType = 'permanent' | 'vacataire' | 'ape';
export type ContractStatus = 'draft' | 'active' | 'terminated' | 'expired';

export interface TeacherContract {
  id: string;
  reference: string;
  membershipId?: string;
  teacher: { fullname: string } | null;
  type: ContractType;
  typeLabel: string;
  status: ContractStatus;
  statusLabel: string;
  startDate: string;
  endDate: string | null;
  salary: number | null;
  paidMonths: number[] | null;
  notes: string | null;
}

/** Monthly pay statements, or summer-course ones (one per summer period). */
export type StatementKind = 'monthly' | 'summer';

export type PayrollStatementStatus = 'draft' | 'validated' | 'in_progress' | 'paid' | 'cancelled';
export type InvoiceStatus = 'pending' | 'accepted' | 'rejected';

export interface PayrollDeduction {
  id: string;
  sourceId?: string | null;
  sourceType: string;
  sourceTypeLabel: string;
  sourceLabel?: string | null;
  sourceTotal: number;
  amount: number;
}

export interface InvoiceFields {
  hasInvoice: boolean;
  invoiceFile: string | null;
  invoiceStatus: InvoiceStatus | null;
  invoiceRejectionReason: string | null;
  invoiceGenerated: boolean;
}

export interface PayrollStatementLine extends InvoiceFields {
  id: string;
  teacher: { fullname: string };
  beneficiary?: { name: string; type: string; position?: string | null; typeLabel?: string | null };
  contractType?: string | null;
  contractTypeLabel?: string | null;
  totalHours: number;
  finalAmount: number;
  bonusAmount: number;
  taxExempt: boolean;
  taxAmount: number;
  deductionAmount: number;
  deductions: PayrollDeduction[];
  netAmount: number;
  paidAmount: number;
  remainingAmount: number;
  isFullyPaid: boolean;
}

export interface TaxRemittance {
  id?: string;
  paidAt: string;
  paymentMethodLabel: string;
  notes: string | null;
  attachments: string[];
}

export interface PayrollStatementSummary {
  id: string;
  monthLabel: string;
  status: PayrollStatementStatus;
  statusLabel: string;
  teacherCount: number;
  totalAmount: number;
}

export interface PayrollStatement extends PayrollStatementSummary {
  totalTaxAmount: number;
  totalNetAmount?: number;
  taxRate: string;
  validatedBy: string | null;
  validatedAt: string | null;
  cancelledBy: string | null;
  cancelledAt: string | null;
  taxRemittance: TaxRemittance | null;
  lines: PayrollStatementLine[];
}

export interface PayrollLineSession {
  id: string;
  type: 'extra_session' | 'regular';
  extraTypeLabel: string | null;
  date: string;
  startTime: string;
  endTime: string;
  classroom: string;
  course: string;
  hours: number;
  hourlyRate: number;
  amount: number;
  excluded: boolean;
  exclusion: { id: string; reason: string } | null;
}

export interface PayrollLinePayment {
  id: string;
  paidAt: string;
  amount: number;
  paymentMethodLabel: string;
  recordedBy: string;
  attachments: string[];
  cancelled: boolean;
  cancelledBy: string | null;
}

export interface PayrollLineDetails {
  /** `payrollStatus` on summer lines. */
  statementStatus?: PayrollStatementStatus;
  payrollStatus?: PayrollStatementStatus;
  totalHours: number;
  totalAmount: number;
  excludedAmount: number;
  finalAmount: number;
  taxRate: string;
  taxExempt: boolean;
  taxAmount: number;
  netAmount: number;
  paidAmount: number;
  sessions: PayrollLineSession[];
  payments: PayrollLinePayment[];
}

export interface TaxRemittanceEntry {
  statementId: string;
  monthLabel: string;
  statementStatusLabel: string;
  taxRate: string;
  totalTaxAmount: number;
  isPaid: boolean;
  remittance: (TaxRemittance & { id: string }) | null;
}

export interface TaxRemittanceOverview {
  totalDue: number;
  totalPaid: number;
  totalRemaining: number;
  items: TaxRemittanceEntry[];
}

export interface TeacherPayItem extends InvoiceFields {
  id: string;
  monthLabel?: string;
  periodLabel?: string;
  school: { name: string };
  contractType?: string;
  contractTypeLabel?: string;
  status: string;
  statusLabel: string;
  totalHours: number;
  finalAmount: number;
  taxAmount: number;
  netAmount: number;
  paidAmount: number;
  remainingAmount: number;
  isFullyPaid: boolean;
}

export interface PayrollYear {
  id: string;
  label: string;
  inProgress: boolean;
}

export interface TeacherSygmefSettings {
  sygmefEnabled: boolean;
  hasToken: boolean;
  ifu: string | null;
  ifuIsCommercial: boolean | null;
  rccm: string | null;
  sygmefNim: string | null;
  billingAddress: string | null;
  billingQuartier: string | null;
  billingDomicile: string | null;
  billingVille: string | null;
  isSygmefReady: boolean;
}

export interface SygmefInvoiceOptions {
  taxGroups?: Record<string, number>;
  paymentTypes?: { type: string; description: string }[];
}

/** A summer-course statement's line: always an hourly teacher's, without bonuses nor deductions. */
export type SummerCoursePayrollLine = Pick<
  PayrollStatementLine,
  'id' | 'teacher' | 'totalHours' | 'finalAmount' | 'taxExempt' | 'taxAmount' | 'netAmount' | 'paidAmount' | 'remainingAmount' | 'isFullyPaid' | 'hasInvoice' | 'invoiceFile' | 'invoiceStatus'
> & { invoiceRejectionReason?: string | null };

export interface SummerCoursePayrollSummary {
  id: string;
  periodLabel: string;
  yearLabel?: string;
  status: PayrollStatementStatus;
  statusLabel: string;
  teacherCount: number;
  totalAmount: number;
}

export interface SummerCoursePayroll extends SummerCoursePayrollSummary {
  totalTaxAmount: number;
  taxRate: string;
  validatedBy: string | null;
  validatedAt: string | null;
  cancelledBy: string | null;
  cancelledAt: string | null;
  lines: SummerCoursePayrollLine[];
}
