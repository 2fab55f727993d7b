import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { listSchoolClassrooms } from './classrooms.service';
import { getPaymentSummary, getRegistrationSchedule, listRegistrations, type RegistrationListParams } from './registrations.service';
import { listCashierPayments, listPaymentMethods, listSchoolPayments, type PaymentListParams } from './payments.service';

/** Lists read afresh whenever their view or dialog opens, never kept on disk. */
const fresh = { staleTime: 0, refetchOnMount: 'always' as const, meta: { persist: false } };

export const enrolmentKeys = {
  registrations: ['registrations'] as const,
  registrationList: (schoolId: string, yearId: string | undefined, status: string, search: string, page: number) =>
    ['registrations', schoolId, yearId, status, search, page] as const,
  paymentSummary: (registrationId: string) => ['payment-summary', registrationId] as const,
  registrationSchedule: (registrationId: string) => ['registration-schedule', registrationId] as const,
  classrooms: (schoolId: string) => ['classrooms', schoolId, 'all'] as const,
  cashierPayments: ['cashier-payments'] as const,
  schoolPayments: ['school-payments'] as const,
  payments: ['payments'] as const,
  paymentMethods: (schoolId: string) => ['payment-methods', schoolId] as const,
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
  return queryOptions({ queryKey: enrolmentKeys.paymentSummary(registrationId), queryFn: () => getPaymentSummary(registrationId), ...fresh });
}

export function registrationScheduleQuery(registrationId: string) {
  return queryOptions({ queryKey: enrolmentKeys.registrationSchedule(registrationId), queryFn: () => getRegistrationSchedule(registrationId), ...fresh });
}

/** Classrooms of a school; `afresh` reads them again on every opening (new-registration and student dialogs). */
export function schoolClassroomsQuery(schoolId: string, afresh = false) {
  return queryOptions({
    queryKey: enrolmentKeys.classrooms(schoolId),
    queryFn: () => listSchoolClassrooms(schoolId),
    select: (answer) => answer.items ?? [],
    enabled: Boolean(schoolId),
    ...(afresh ? { staleTime: 0, refetchOnMount: 'always' as const } : {}),
  });
}

export function paymentMethodsQuery(schoolId: string) {
  return queryOptions({
    queryKey: enrolmentKeys.paymentMethods(schoolId),
    queryFn: () => listPaymentMethods(schoolId),
    select: (answer) => answer.methods ?? [],
    ...fresh,
  });
}

export function cashierPaymentsQuery(p: PaymentListParams & { schoolId?: string }) {
  return queryOptions({
    queryKey: ['cashier-payments', p.schoolId, p.yearId, p.status, p.method, p.search, p.page] as const,
    queryFn: () => listCashierPayments({ ...p, limit: 20 }),
    placeholderData: keepPreviousData,
    ...fresh,
  });
}

export function schoolPaymentsQuery(schoolId: string, p: PaymentListParams) {
  return queryOptions({
    queryKey: ['school-payments', schoolId, p.yearId, p.status, p.method, p.search, p.page] as const,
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
    ...fresh,
  });
}
