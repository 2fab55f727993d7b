import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  createRegistration,
  getPaymentSummary,
  getRegistrationSchedule,
  listActiveRegistrations,
  listRegistrations,
  saveRegistrationSchedule,
  updateStudentNumber,
  type NewRegistrationBody,
  type RegistrationListParams,
} from './registrations.service';
import { createPayment, listCashierPayments, listPaymentMethods, listSchoolPayments, type NewPayment, type PaymentListParams } from './payments.service';
import { applyPaymentSummary } from './deskOffline';
import { enrolmentKeys } from './enrolment.keys';

export { enrolmentKeys };

/**
 * What the cash desk needs without the server (takings, the students to find, their balances, the methods):
 * read afresh whenever its view or dialog opens, and kept on disk, so that a payment can be queued offline,
 * also after a restart.
 */
const deskData = { staleTime: 0, refetchOnMount: 'always' as const };
/** Lists read afresh whenever their view or dialog opens, never kept on disk. */
const fresh = { ...deskData, meta: { persist: false } };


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

type Options<TData, TVars> = WriteOptions<TData, TVars>;

export function useCreateRegistration(schoolId: string, options?: Options<unknown, NewRegistrationBody>) {
  return useWrite({ mutationFn: (body) => createRegistration(schoolId, body), refresh: () => [enrolmentKeys.registrations] }, options);
}

export function useSaveRegistrationSchedule(registrationId: string, options?: Options<Awaited<ReturnType<typeof saveRegistrationSchedule>>, Parameters<typeof saveRegistrationSchedule>[1]>) {
  return useWrite(
    {
      mutationFn: (body) => saveRegistrationSchedule(registrationId, body),
      refresh: () => [enrolmentKeys.registrationSchedule(registrationId), enrolmentKeys.paymentSummary(registrationId), enrolmentKeys.registrations],
    },
    options,
  );
}

/** The student's number in the national register, shown with the registration's summary. */
export function useUpdateStudentNumber(registrationId: string, options?: Options<unknown, { studentId: string; number: string }>) {
  return useWrite({ mutationFn: ({ studentId, number }) => updateStudentNumber(studentId, number), refresh: () => [enrolmentKeys.paymentSummary(registrationId)] }, options);
}

/**
 * Records a payment. A recorded one (the server answered) puts its new balance into every list of the desk at
 * once, then the summary, the payment lists and the registrations read again; a queued one changes nothing yet.
 */
export function useCreatePayment(registrationId: string, studentName?: string, options?: Options<Awaited<ReturnType<typeof createPayment>>, NewPayment>) {
  return useWrite(
    {
      mutationFn: (payment) => createPayment(registrationId, payment, studentName),
      update: (qc, answer) => {
        if (answer?.payment && answer.summary) applyPaymentSummary(qc, registrationId, answer.summary);
      },
      refresh: (answer) =>
        answer?.payment
          ? [enrolmentKeys.paymentSummary(registrationId), enrolmentKeys.schoolPayments, enrolmentKeys.payments, enrolmentKeys.cashierPayments, enrolmentKeys.registrations]
          : [],
    },
    options,
  );
}
