import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { getPaymentSummary, getRegistrationSchedule, listActiveRegistrations, listRegistrations, type RegistrationListParams } from './registrations.service';
import { listCashierPayments, listPaymentMethods, listSchoolPayments, type PaymentListParams } from './payments.service';

/**
 * What the cash desk needs without the server (takings, the students to find, their balances, the methods):
 * read afresh whenever its view or dialog opens, and kept on disk, so that a payment can be queued offline,
 * also after a restart.
 */
const deskData = { staleTime: 0, refetchOnMount: 'always' as const };
/** Lists read afresh whenever their view or dialog opens, never kept on disk. */
const fresh = { ...deskData, meta: { persist: false } };

export const enrolmentKeys = {
  registrations: ['registrations'] as const,
  registrationList: (schoolId: string, yearId: string | undefined, status: string, search: string, page: number) =>
    ['registrations', schoolId, yearId, status, search, page] as const,
  paymentSummary: (registrationId: string) => ['payment-summary', registrationId] as const,
  registrationSchedule: (registrationId: string) => ['registration-schedule', registrationId] as const,
  cashierPayments: ['cashier-payments'] as const,
  cashierPaymentList: (p: PaymentListParams & { schoolId?: string }) => ['cashier-payments', p.schoolId, p.yearId, p.status, p.method, p.search, p.page] as const,
  schoolPayments: ['school-payments'] as const,
  schoolPaymentList: (schoolId: string, p: PaymentListParams) => ['school-payments', schoolId, p.yearId, p.status, p.method, p.search, p.page] as const,
  payments: ['payments'] as const,
  paymentMethods: (schoolId: string, yearId?: string) => ['payment-methods', schoolId, yearId] as const,
  /** Every active registration of a school's year, kept for finding a student offline. */
  deskRegistrationIndex: ['payment-registration-index'] as const,
  deskRegistrations: (schoolId: string, yearId: string | undefined) => ['payment-registration-index', schoolId, yearId] as const,
  /** Every answer of the desk's student search, and those of one school's year. */
  registrationSearches: ['payment-registration-search'] as const,
  registrationSearchesOf: (schoolId: string, yearId: string | undefined) => ['payment-registration-search', schoolId, yearId] as const,
  registrationSearch: (schoolId: string, yearId: string | undefined, level: string, classroom: string, search: string, page: number) =>
    ['payment-registration-search', schoolId, yearId, level, classroom, search, page] as const,
};

export function registrationsQuery(schoolId: string, yearId: string | undefined, f: { status: string; search: string; page: number }) {
  return queryOptions({
    queryKey: enrolmentKeys.registrationList(schoolId, yearId, f.status, f.search, f.page),
    queryFn: () => listRegistrations(schoolId, { yearId, status: f.status, search: f.search, page: f.page, limit: 20 }),
    enabled: Boolean(schoolId && yearId),
    placeholderData: keepPreviousData,
    ...fresh,
  });
}

export function paymentSummaryQuery(registrationId: string) {
  return queryOptions({ queryKey: enrolmentKeys.paymentSummary(registrationId), queryFn: () => getPaymentSummary(registrationId), ...deskData });
}

export function registrationScheduleQuery(registrationId: string) {
  return queryOptions({ queryKey: enrolmentKeys.registrationSchedule(registrationId), queryFn: () => getRegistrationSchedule(registrationId), ...deskData });
}

/** The methods offered for a payment of the given year (a registration's payments follow its own year). */
export function paymentMethodsQuery(schoolId: string, yearId: string | undefined) {
  return queryOptions({
    queryKey: enrolmentKeys.paymentMethods(schoolId, yearId),
    queryFn: () => listPaymentMethods(schoolId, yearId),
    select: (answer) => answer.methods ?? [],
    ...deskData,
  });
}

/** The school's active registrations of the year, for the student search without the server (5 minutes fresh). */
export function deskRegistrationsQuery(schoolId: string, yearId: string | undefined) {
  return queryOptions({
    queryKey: enrolmentKeys.deskRegistrations(schoolId, yearId),
    queryFn: () => listActiveRegistrations(schoolId, yearId),
    enabled: Boolean(schoolId && yearId),
  });
}

export function cashierPaymentsQuery(p: PaymentListParams & { schoolId?: string }) {
  return queryOptions({
    queryKey: enrolmentKeys.cashierPaymentList(p),
    queryFn: () => listCashierPayments({ ...p, limit: 20 }),
    placeholderData: keepPreviousData,
    ...deskData,
  });
}

export function schoolPaymentsQuery(schoolId: string, p: PaymentListParams) {
  return queryOptions({
    queryKey: enrolmentKeys.schoolPaymentList(schoolId, p),
    queryFn: () => listSchoolPayments(schoolId, { ...p, limit: 20 }),
    enabled: Boolean(schoolId && p.yearId),
    placeholderData: keepPreviousData,
    ...fresh,
  });
}

export function registrationSearchQuery(schoolId: string, p: RegistrationListParams & { page: number }) {
  const active = Boolean(p.search?.trim() || p.level || p.classroomId);
  return queryOptions({
    queryKey: enrolmentKeys.registrationSearch(schoolId, p.yearId, p.level ?? '', p.classroomId ?? '', p.search ?? '', p.page),
    queryFn: () => listRegistrations(schoolId, { ...p, status: 'active', limit: 10 }),
    enabled: Boolean(schoolId) && active,
    ...deskData,
  });
}
