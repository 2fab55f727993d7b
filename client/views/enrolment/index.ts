// Pieces of the enrolment screens that other areas use.
export { enrolmentKeys } from './enrolment.keys';
export { paymentMethodsQuery } from './enrolment.queries';
