/** An account of the catalogue shared by every school. */
export interface OperationAccount {
  id: string;
  label: string;
  name: string;
}
export type AccountCategory = 'revenue' | 'expense' | 'treasury';

export type PersonType = 'physical' | 'legal';

/** A client or a supplier of the school. */
export interface Party {
  id: string;
  name: string;
  personType: PersonType;
  personTypeLabel: string;
  phone: string | null;
  email: string | null;
  address: string | null;
  taxId: string | null;
  isActive: boolean;
}
export type PartyKind = 'clients' | 'suppliers';
export interface PartyInput {
  name: string;
  personType?: PersonType;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  taxId?: string | null;
  isActive?: boolean;
}

export interface Donor {
  id: string;
  name: string;
  phone: string | null;
}
export interface DonorInput {
  personType: PersonType;
  firstname?: string | null;
  lastname?: string | null;
  companyName?: string | null;
  phone?: string | null;
}

export type ContractType = 'cdi' | 'cdd' | 'stage' | 'consultant' | 'temporaire';
export interface Employee {
  id: string;
  firstname: string;
  lastname: string;
  fullname: string;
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

/** A person the school pays: a teacher (by his place in the school) or an employee. */
export interface PayrollBeneficiary {
  id: string;
  type: 'teacher' | 'employee';
  typeLabel: string;
  typeColor: string;
  name: string;
  position: string;
  phone: string | null;
  isActive: boolean;
  employee?: Employee;
}
export interface PayrollBeneficiaries {
  items: PayrollBeneficiary[];
  counts: { total: number; teachers: number; employees: number };
}

/** A document attached to an accounting record. */
export interface Attachment {
  id: string;
  url: string;
  originalName: string;
  filename: string;
}
export type AttachmentKind = 'recette' | 'donation_externe' | 'depense' | 'mission';
