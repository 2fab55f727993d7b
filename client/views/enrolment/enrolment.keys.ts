import type { PaymentListParams } from './payments.service';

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
