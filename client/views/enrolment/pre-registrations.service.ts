import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';

const id = encodeURIComponent;

export type PreRegistrationStatus = 'pending' | 'approved' | 'rejected';

export interface PreRegistrationDocument {
  id: string;
  requiredDocument?: { id?: string; name?: string } | null;
  media?: { filename?: string; url?: string } | null;
}

export interface PreRegistration {
  id: string;
  reference: string;
  lastname: string;
  firstname: string;
  birthAt: string;
  birthIn: string;
  gender?: string | null;
  phone?: string | null;
  parentLastname: string;
  parentFirstname: string;
  parentPhone: string;
  parentEmail?: string | null;
  requestedLevel: string;
  requestedSeries?: string | null;
  requestedClassLabel: string;
  createdAt: string;
  status: PreRegistrationStatus;
  classroom?: { id?: string; fullName: string } | null;
  hasRegistration: boolean;
  rejectionReason?: string | null;
  reviewedAt?: string | null;
  reviewedBy?: { firstname?: string; lastname?: string } | null;
  documents?: PreRegistrationDocument[];
}

export interface PreRegistrationList {
  items: PreRegistration[];
  view?: { currentPage?: number; totalPages?: number; totalItems?: number } | null;
}

export interface PreRegistrationFilter {
  yearId?: string;
  status?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export interface ReturningCheck {
  isReturning: boolean;
  student?: { id: string } | null;
  lastResult?: {
    classroom: string;
    year: string;
    passed: boolean | null;
    average: number | null;
    nextLevel: string | null;
    nextSeries: string | null;
    remarks: string | null;
  } | null;
}

export interface ClassroomSection {
  id: string;
  fullName: string;
  capacity: number | null;
  enrolledCount: number;
  isFull: boolean;
}

export interface BankAccount {
  id: string;
  bankName: string;
  accountName: string;
  accountNumber: string;
}

export interface PreRegistrationPaymentBody {
  method: string;
  amount: number;
  payerName?: string;
  bankReference?: string;
  bankAccountId?: string;
  paymentDate?: string;
}

const fullName = (p: Pick<PreRegistration, 'lastname' | 'firstname'>) => `${p.lastname} ${p.firstname}`;

export function listPreRegistrations(schoolId: string, filter: PreRegistrationFilter): Promise<PreRegistrationList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/pre-registrations${listQuery({ ...filter })}`);
}

export function getPreRegistration(preRegistrationId: string): Promise<PreRegistration> {
  return apiClient.get(`/api/pre-registrations/${id(preRegistrationId)}`);
}

export function listClassroomSections(schoolId: string, level: string, series?: string | null, yearId?: string): Promise<{ items: ClassroomSection[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classroom-sections${listQuery({ level, series, yearId })}`);
}

export function checkReturningStudent(preRegistrationId: string): Promise<ReturningCheck> {
  return apiClient.get(`/api/pre-registrations/${id(preRegistrationId)}/check-returning`);
}

export function approvePreRegistration(p: PreRegistration, body: { classroomId: string; isReturning: boolean; studentId?: string }): Promise<unknown> {
  return apiClient.post(`/api/pre-registrations/${id(p.id)}/approve`, body, { offlineDescription: `Approbation de la préinscription - ${fullName(p)}` });
}

export function rejectPreRegistration(p: PreRegistration, rejectionReason: string): Promise<unknown> {
  return apiClient.post(`/api/pre-registrations/${id(p.id)}/reject`, { rejectionReason }, { offlineDescription: `Rejet de la préinscription - ${fullName(p)}` });
}

export function enrollPreRegistration(p: PreRegistration): Promise<unknown> {
  return apiClient.post(`/api/pre-registrations/${id(p.id)}/enroll`, {}, { offlineDescription: `Inscription sans paiement - ${fullName(p)}` });
}

export function registerPreRegistrationPayment(p: PreRegistration, body: PreRegistrationPaymentBody): Promise<unknown> {
  return apiClient.post(`/api/pre-registrations/${id(p.id)}/register-payment`, body, {
    offlineDescription: `Paiement ${body.amount} FCFA - ${fullName(p)}`,
  });
}

export function listBankAccounts(schoolId: string): Promise<{ items: BankAccount[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/bank-accounts`);
}
