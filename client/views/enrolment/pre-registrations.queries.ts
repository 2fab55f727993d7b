import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { directorDashboardKeys } from '@/core/context';
import {
  approvePreRegistration,
  checkReturningStudent,
  enrollPreRegistration,
  getPreRegistration,
  listBankAccounts,
  listClassroomSections,
  listPreRegistrations,
  registerPreRegistrationPayment,
  rejectPreRegistration,
  type PreRegistration,
  type PreRegistrationFilter,
  type PreRegistrationPaymentBody,
} from './pre-registrations.service';

export const PRE_REGISTRATIONS_PAGE_SIZE = 20;

export const preRegistrationKeys = {
  all: (schoolId: string) => ['pre-registrations', schoolId] as const,
  list: (schoolId: string, filter: PreRegistrationFilter) =>
    ['pre-registrations', schoolId, filter.yearId ?? null, filter.status ?? 'all', filter.search ?? '', filter.page ?? 1] as const,
  detail: (preRegistrationId: string) => ['pre-registration', preRegistrationId] as const,
  returning: (preRegistrationId: string) => ['check-returning', preRegistrationId] as const,
  sections: (schoolId: string, level: string, series: string | null | undefined, yearId: string | undefined) =>
    ['classroom-sections', schoolId, level, series ?? null, yearId ?? null] as const,
  bankAccounts: (schoolId: string) => ['bank-accounts', schoolId] as const,
};

/** Every query of this screen is read afresh each time it is shown. */
const fresh = { staleTime: 0 } as const;

export function preRegistrationsQuery(schoolId: string, filter: PreRegistrationFilter) {
  return queryOptions({
    queryKey: preRegistrationKeys.list(schoolId, filter),
    queryFn: () => listPreRegistrations(schoolId, { ...filter, limit: PRE_REGISTRATIONS_PAGE_SIZE }),
    placeholderData: keepPreviousData,
    ...fresh,
  });
}

export function preRegistrationQuery(preRegistrationId: string) {
  return queryOptions({ queryKey: preRegistrationKeys.detail(preRegistrationId), queryFn: () => getPreRegistration(preRegistrationId), ...fresh });
}

export function returningCheckQuery(preRegistrationId: string) {
  return queryOptions({ queryKey: preRegistrationKeys.returning(preRegistrationId), queryFn: () => checkReturningStudent(preRegistrationId), ...fresh });
}

export function classroomSectionsQuery(schoolId: string, level: string, series: string | null | undefined, yearId: string | undefined) {
  return queryOptions({
    queryKey: preRegistrationKeys.sections(schoolId, level, series, yearId),
    queryFn: () => listClassroomSections(schoolId, level, series, yearId),
    select: (answer) => answer.items ?? [],
    ...fresh,
  });
}

export function bankAccountsQuery(schoolId: string) {
  return queryOptions({ queryKey: preRegistrationKeys.bankAccounts(schoolId), queryFn: () => listBankAccounts(schoolId), select: (a) => a.items ?? [], ...fresh });
}

type Options<TVars> = WriteOptions<unknown, TVars>;

/** Approval and rejection refresh the lists, the request and the director dashboard. */
function useDecision<TVars>(schoolId: string, p: PreRegistration, mutationFn: (vars: TVars) => Promise<unknown>, options?: Options<TVars>) {
  return useWrite({ mutationFn, refresh: () => [preRegistrationKeys.all(schoolId), preRegistrationKeys.detail(p.id), directorDashboardKeys.all] }, options);
}

/** Enrolment (with or without payment) refreshes the lists and the request. */
function useEnrolment<TVars>(schoolId: string, p: PreRegistration, mutationFn: (vars: TVars) => Promise<unknown>, options?: Options<TVars>) {
  return useWrite({ mutationFn, refresh: () => [preRegistrationKeys.all(schoolId), preRegistrationKeys.detail(p.id)] }, options);
}

export function useApprovePreRegistration(schoolId: string, p: PreRegistration, options?: Options<{ classroomId: string; isReturning: boolean; studentId?: string }>) {
  return useDecision(schoolId, p, (body) => approvePreRegistration(p, body), options);
}

export function useRejectPreRegistration(schoolId: string, p: PreRegistration, options?: Options<string>) {
  return useDecision(schoolId, p, (reason) => rejectPreRegistration(p, reason), options);
}

export function useEnrollPreRegistration(schoolId: string, p: PreRegistration, options?: Options<void>) {
  return useEnrolment(schoolId, p, () => enrollPreRegistration(p), options);
}

export function useRegisterPreRegistrationPayment(schoolId: string, p: PreRegistration, options?: Options<PreRegistrationPaymentBody>) {
  return useEnrolment(schoolId, p, (body) => registerPreRegistrationPayment(p, body), options);
}
