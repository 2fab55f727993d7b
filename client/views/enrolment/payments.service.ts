import { apiClient, openDocument } from '@/core/api';
import { formatFcfa } from '@/shared/format';
import { listQuery } from '@/shared/list';
import type { CashierPaymentsAnswer, CreatePaymentAnswer, PaymentList, PaymentMethodOption } from './types';

export interface PaymentListParams {
  yearId?: string;
  status?: string;
  method?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export function listCashierPayments(params: PaymentListParams & { schoolId?: string }): Promise<CashierPaymentsAnswer> {
  return apiClient.get(`/api/cashier/payments${listQuery({ ...params })}`);
}

export function listSchoolPayments(schoolId: string, params: PaymentListParams): Promise<PaymentList> {
  return apiClient.get(`/api/schools/${schoolId}/payments${listQuery({ ...params })}`);
}

export function listPaymentMethods(schoolId: string, yearId?: string): Promise<{ methods?: PaymentMethodOption[] }> {
  return apiClient.get(`/api/schools/${schoolId}/payment-methods${listQuery({ yearId })}`);
}

export interface NewPayment {
  amount: number;
  method: string;
  payer?: string;
  reference?: string;
}

/** Records a payment; the line of the offline queue names the amount and the student. */
export function createPayment(registrationId: string, payment: NewPayment, studentName?: string): Promise<CreatePaymentAnswer> {
  const body: NewPayment = { amount: payment.amount, method: payment.method };
  if (payment.payer?.trim()) body.payer = payment.payer.trim();
  if (payment.reference?.trim()) body.reference = payment.reference.trim();
  return apiClient.post(`/api/registrations/${registrationId}/payments`, body, {
    offlineDescription: `Paiement ${formatFcfa(payment.amount)}${studentName ? ` – ${studentName}` : ''}`,
  });
}

/** Fetches a receipt with the session and opens it in a new window; fails when the window is refused. */
export async function openReceipt(paymentId: string): Promise<void> {
  const pdf = await apiClient.document(`/api/payments/${paymentId}/receipt`, { accept: 'application/pdf' });
  openDocument(pdf);
}
