import { queryOptions, type QueryKey } from '@tanstack/react-query';
import { listBankAccounts, listClassroomFees, listPaymentProviders, listRequiredDocuments, loadRegistrationSettings } from './settings.service';

export const settingsKeys = {
  registrationSettings: (schoolId: string, yearId: string) => ['registration-settings', schoolId, yearId] as const,
  requiredDocuments: (schoolId: string, yearId: string) => ['required-documents', schoolId, yearId] as const,
  classroomFees: (schoolId: string, yearId: string) => ['classroom-fees', schoolId, yearId] as const,
  /** Never written to disk (the answer concerns payment credentials). */
  paymentProviders: (schoolId: string) => ['school-payment-providers', schoolId] as const,
  bankAccounts: (schoolId: string) => ['bank-accounts', schoolId] as const,
};

/** Prefixes refreshed when the school changes on the settings page (every tab's per-school data, of any school). */
export const SETTINGS_SCHOOL_KEYS: readonly QueryKey[] = [
  ['registration-settings'],
  ['classroom-fees'],
  ['required-documents'],
  ['teacher-recruitment-settings'],
  ['teacher-required-documents'],
  ['payroll-settings'],
  ['school-payment-providers'],
  ['school-series'],
];

export const registrationSettingsQuery = (schoolId: string, yearId: string) =>
  queryOptions({ queryKey: settingsKeys.registrationSettings(schoolId, yearId), queryFn: () => loadRegistrationSettings(schoolId, yearId) });

export const requiredDocumentsQuery = (schoolId: string, yearId: string) =>
  queryOptions({ queryKey: settingsKeys.requiredDocuments(schoolId, yearId), queryFn: () => listRequiredDocuments(schoolId, yearId), select: (a) => a.items ?? [] });

export const classroomFeesQuery = (schoolId: string, yearId: string) =>
  queryOptions({ queryKey: settingsKeys.classroomFees(schoolId, yearId), queryFn: () => listClassroomFees(schoolId, yearId) });

export const paymentProvidersQuery = (schoolId: string) =>
  queryOptions({ queryKey: settingsKeys.paymentProviders(schoolId), queryFn: () => listPaymentProviders(schoolId), meta: { persist: false } });

export const bankAccountsQuery = (schoolId: string) =>
  queryOptions({ queryKey: settingsKeys.bankAccounts(schoolId), queryFn: () => listBankAccounts(schoolId), select: (a) => a.items ?? [] });
