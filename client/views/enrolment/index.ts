// Pieces of the enrolment screens that other areas use.
export { enrolmentKeys } from './enrolment.keys';
export { PaymentsTable } from './PaymentsTable';
export { PaymentFilters } from './PaymentFilters';
export type { FeePayment } from './types';
export { cashierPaymentsQuery } from './enrolment.queries';
export { paymentMethodsQuery } from './enrolment.queries';
