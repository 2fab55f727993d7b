/** Records of registrations, schedules and fee payments, with the server's field names. */

export type RegistrationStatus = 'active' | 'cancelled' | 'transferred';

export interface Registration {
  id: string;
  /** The academic year of the registration: its payments follow that year's settings. */
  yearId?: string;
  student: { fullname: string; idNumber?: string | null; educmasterNumber?: string | null };
  classroom: { fullName: string; id?: string; level?: string };
  fees: number;
  totalPaid: number;
  remaining: number;
  progress: number | null;
  isFullyPaid?: boolean;
  status: RegistrationStatus | string;
  hasCustomSchedule: boolean;
}

export interface StatusCounts {
  total?: number;
  active?: number;
  cancelled?: number;
  transferred?: number;
}

export interface RegistrationList {
  items: Registration[];
  statusCounts?: StatusCounts;
  view?: { currentPage?: number; totalPages?: number; totalItems?: number };
}

export type PaymentStatus = 'pending' | 'completed' | 'failed' | 'refunded';

export interface SummaryPayment {
  id: string;
  reference: string;
  amount: number;
  methodLabel: string;
  status: PaymentStatus | string;
  statusLabel: string;
  paidAt: string | null;
  payer: string | null;
}

export interface PaymentSummaryFigures {
  totalFee: number | null;
  totalPaid: number | null;
  remaining: number | null;
  progress: number | null;
  isFullyPaid: boolean;
  payments?: SummaryPayment[];
}

export interface PaymentSummaryAnswer {
  registration?: {
    yearId?: string;
    student: { id: string; fullname: string; lastname: string; firstname: string; idNumber: string | null; educmasterNumber: string | null };
    classroom: { fullName: string };
  };
  summary?: PaymentSummaryFigures;
}

export interface ScheduleInstallment {
  amount: number;
  label: string;
  dueDate: string | null;
}

export interface RegistrationSchedule {
  totalFee: number;
  totalPaid: number;
  classInstallments: ScheduleInstallment[];
  customInstallments: ScheduleInstallment[];
  reason: string | null;
  hasCustomSchedule: boolean;
  setBy: string | null;
  setAt: string | null;
}

export interface FeePayment {
  id: string;
  reference: string;
  student?: { fullname: string } | null;
  classroom?: { fullName: string } | null;
  amount: number;
  methodLabel: string;
  status: PaymentStatus | string;
  statusLabel: string;
  paidAt: string | null;
  createdAt: string;
}

export interface PaymentList {
  items: FeePayment[];
  view?: { totalItems?: number; totalPages?: number };
}

export interface PeriodTakings {
  amount: number;
  count: number;
}

export interface CashierPaymentsAnswer extends PaymentList {
  hasAccess: boolean;
  message?: string;
  school?: { id: string; name: string; timezone?: string | null };
  availableSchools?: { id: string; name: string }[];
  stats?: { today?: PeriodTakings; month?: PeriodTakings; year?: PeriodTakings; pendingCount?: number };
}

export interface PaymentMethodOption {
  method: string;
  label: string;
}

export interface CreatePaymentAnswer {
  payment?: { id: string; reference: string; amount: number };
  summary?: PaymentSummaryFigures;
}

