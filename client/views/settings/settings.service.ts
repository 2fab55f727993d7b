import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { BankAccount, ClassroomFee, PaymentProvider, RegistrationSettings, RequiredDocument } from './settings.types';

const id = encodeURIComponent;

export interface RegistrationSettingsBody {
  onlineRegistrationEnabled: boolean;
  preRegistrationRequired: boolean;
  accountingEnabled: boolean;
  registrationStartAt: string | null;
  registrationEndAt: string | null;
}

export function loadRegistrationSettings(schoolId: string, yearId: string): Promise<{ exists: boolean; settings?: RegistrationSettings | null }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/registration-settings${listQuery({ yearId })}`);
}

export function createRegistrationSettings(schoolId: string, yearId: string, body: RegistrationSettingsBody): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/registration-settings`, { yearId, ...body });
}

export function updateRegistrationSettings(settingsId: string, body: RegistrationSettingsBody): Promise<unknown> {
  return apiClient.patch(`/api/registration-settings/${id(settingsId)}`, body);
}

export function listRequiredDocuments(schoolId: string, yearId: string): Promise<{ items: RequiredDocument[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/required-documents${listQuery({ yearId })}`);
}

export interface RequiredDocumentBody {
  name: string;
  description: string | null;
  isRequired: boolean;
}

export function createRequiredDocument(schoolId: string, yearId: string, body: RequiredDocumentBody): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/required-documents`, { yearId, ...body });
}

export function updateRequiredDocument(documentId: string, body: RequiredDocumentBody): Promise<unknown> {
  return apiClient.patch(`/api/required-documents/${id(documentId)}`, body);
}

export function deleteRequiredDocument(documentId: string): Promise<unknown> {
  return apiClient.delete(`/api/required-documents/${id(documentId)}`);
}

export function listClassroomFees(schoolId: string, yearId: string): Promise<{ items: ClassroomFee[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/classroom-fees${listQuery({ yearId })}`);
}

export function saveClassroomFees(schoolId: string, yearId: string, fees: unknown[]): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/classroom-fees`, { yearId, fees });
}

export function sendPaymentReminders(schoolId: string, yearId: string): Promise<{ message?: string }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/payment-reminders/send`, { yearId });
}

export function listPaymentProviders(schoolId: string): Promise<{ providers?: PaymentProvider[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/payment-providers`);
}

/** Never queued offline: the body may carry the aggregator's credentials. */
export function savePaymentProvider(schoolId: string, body: { provider: string; enabled: boolean; config: Record<string, string>; sandbox: boolean }): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/payment-providers`, body, { skipOfflineQueue: true });
}

export function listBankAccounts(schoolId: string): Promise<{ items: BankAccount[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/bank-accounts`);
}

export function createBankAccount(schoolId: string, body: { bankName: string; accountName: string; accountNumber: string; iban?: string; bic?: string }): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/bank-accounts`, body);
}

export function deleteBankAccount(accountId: string): Promise<unknown> {
  return apiClient.delete(`/api/bank-accounts/${id(accountId)}`);
}
