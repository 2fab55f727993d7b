import type { ContractType } from './directory.types';

/** The five kinds of HR operations, by their path segment. */
export type HrKind = 'accomptes' | 'avances' | 'prets' | 'oppositions' | 'primes';

/** What an employee form sends (creation and update). */
export interface EmployeeInput {
  firstname: string;
  lastname: string;
  position: string;
  contractType: ContractType;
  baseSalary: number;
  taxRate: number | null;
  address: string | null;
  phone: string | null;
  ifuNumber: string | null;
  isCnssRegistered: boolean;
  cnssNumber: string | null;
  isActive: boolean;
}

/** A down payment, advance, loan, opposition or bonus, with the fields of its kind. */
export interface HrOperation {
  id: string;
  beneficiary: { name: string; typeLabel: string; typeColor: string };
  amount: number;
  status: string;
  statusLabel: string;
  statusColor: string;
  date?: string | null;
  createdAt?: string | null;
  mois?: number | null;
  annee?: number | null;
  treasuryAccount?: { label: string } | null;
  nombreEcheances?: number | null;
  montantEcheance?: number | null;
  premierPaiementMois?: number | null;
  premierPaiementAnnee?: number | null;
  type?: string;
  typeLabel?: string;
  typeColor?: string;
  reason?: string | null;
  isTaxable?: boolean;
}

export interface HrOperationList {
  items: HrOperation[];
  view?: { currentPage: number; totalPages: number; totalItems: number };
  year?: { id?: string; label: string };
  summary?: { total: number; count: number; cancelledCount: number };
}

export interface HrOperationFilter {
  search?: string;
  status?: string;
  page?: number;
  limit?: number;
  yearId?: string;
}

/** The body of a creation: the common fields, then those of the kind. */
export interface HrOperationInput {
  beneficiaryType: 'teacher' | 'employee';
  beneficiaryId: string;
  amount: number;
  [field: string]: string | number | boolean | null;
}
