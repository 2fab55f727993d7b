import { queryOptions, type QueryKey } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  createBankAccount,
  createRegistrationSettings,
  createRequiredDocument,
  deleteBankAccount,
  deleteRequiredDocument,
  listBankAccounts,
  listClassroomFees,
  listPaymentProviders,
  listRequiredDocuments,
  loadRegistrationSettings,
  saveClassroomFees,
  savePaymentProvider,
  updateRegistrationSettings,
  updateRequiredDocument,
  type RegistrationSettingsBody,
  type RequiredDocumentBody,
} from './settings.service';

export const settingsKeys = {
  registrationSettings: (schoolId: string, yearId: string) => ['registration-settings', schoolId, yearId] as const,
  requiredDocuments: (schoolId: string, yearId: string) => ['required-documents', schoolId, yearId] as const,
  classroomFees: (schoolId: string, yearId: string) => ['classroom-fees', schoolId, yearId] as const,
  /** Every year's fee grid of a school (refreshed by the fee import). */
  classroomFeesOfSchool: (schoolId: string) => ['classroom-fees', schoolId] as const,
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

type Options<TVars> = WriteOptions<unknown, TVars>;

/** Creates the year's registration settings, or changes them when they exist (`id`). */
export function useSaveRegistrationSettings(schoolId: string, yearId: string, options?: Options<{ id?: string; body: RegistrationSettingsBody }>) {
  return useWrite(
    {
      mutationFn: ({ id, body }) => (id ? updateRegistrationSettings(id, body) : createRegistrationSettings(schoolId, yearId, body)),
      refresh: () => [settingsKeys.registrationSettings(schoolId, yearId)],
    },
    options,
  );
}

export type RequiredDocumentWrite = { kind: 'create'; body: RequiredDocumentBody } | { kind: 'update'; id: string; body: RequiredDocumentBody } | { kind: 'delete'; id: string };

export function useRequiredDocumentWrite(schoolId: string, yearId: string, options?: Options<RequiredDocumentWrite>) {
  return useWrite(
    {
      mutationFn: (w) =>
        w.kind === 'create' ? createRequiredDocument(schoolId, yearId, w.body) : w.kind === 'update' ? updateRequiredDocument(w.id, w.body) : deleteRequiredDocument(w.id),
      refresh: () => [settingsKeys.requiredDocuments(schoolId, yearId)],
    },
    options,
  );
}

export function useSaveClassroomFees(schoolId: string, yearId: string, options?: Options<unknown[]>) {
  return useWrite({ mutationFn: (fees) => saveClassroomFees(schoolId, yearId, fees), refresh: () => [settingsKeys.classroomFees(schoolId, yearId)] }, options);
}

export function useSavePaymentProvider(schoolId: string, options?: Options<Parameters<typeof savePaymentProvider>[1]>) {
  return useWrite({ mutationFn: (body) => savePaymentProvider(schoolId, body), refresh: () => [settingsKeys.paymentProviders(schoolId)] }, options);
}

export function useCreateBankAccount(schoolId: string, options?: Options<Parameters<typeof createBankAccount>[1]>) {
  return useWrite({ mutationFn: (body) => createBankAccount(schoolId, body), refresh: () => [settingsKeys.bankAccounts(schoolId)] }, options);
}

export function useDeleteBankAccount(schoolId: string, options?: Options<string>) {
  return useWrite({ mutationFn: deleteBankAccount, refresh: () => [settingsKeys.bankAccounts(schoolId)] }, options);
}
