import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { PaymentSummaryAnswer, RegistrationList, RegistrationSchedule } from './types';

export interface RegistrationListParams {
  yearId?: string;
  classroomId?: string;
  level?: string;
  status?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export function listRegistrations(schoolId: string, params: RegistrationListParams): Promise<RegistrationList> {
  return apiClient.get(`/api/schools/${schoolId}/registrations${listQuery({ ...params })}`);
}

/** Pages of the largest size the server gives, and at most this many of them (a very large school is cut). */
const ALL_PAGE_SIZE = 100;
const ALL_MAX_PAGES = 50;

/** Every active registration of a school's year, page after page. */
export async function listActiveRegistrations(schoolId: string, yearId: string | undefined): Promise<RegistrationList> {
  const items: RegistrationList['items'] = [];
  for (let page = 1; page <= ALL_MAX_PAGES; page++) {
    const answer = await listRegistrations(schoolId, { yearId, status: 'active', page, limit: ALL_PAGE_SIZE });
    items.push(...(answer.items ?? []));
    if (page >= (answer.view?.totalPages ?? 1) || (answer.items ?? []).length === 0) break;
  }
  return { items };
}

export interface NewRegistrationBody {
  yearId: string;
  classroomId: string;
  firstname: string;
  lastname: string;
  birthIn: string;
  birthAt: string;
  phone?: string;
  educmasterNumber?: string;
  npiNumber?: string;
  parentFirstname?: string;
  parentLastname?: string;
  parentPhone?: string;
  parentEmail?: string;
  parentHasSmartphone?: boolean;
}

export function createRegistration(schoolId: string, body: NewRegistrationBody): Promise<unknown> {
  return apiClient.post(`/api/schools/${schoolId}/registrations`, body, {
    offlineDescription: `Inscription - ${body.lastname} ${body.firstname}`,
  });
}

export function downloadPaymentReport(schoolId: string, classroomId: string, yearId?: string): Promise<Blob> {
  return apiClient.document(`/api/schools/${schoolId}/registrations/payment-report${listQuery({ classroomId, yearId })}`, { accept: 'application/pdf' });
}

export function getPaymentSummary(registrationId: string): Promise<PaymentSummaryAnswer> {
  return apiClient.get(`/api/registrations/${registrationId}/payment-summary`);
}

export function updateStudentNumber(studentId: string, educmasterNumber: string): Promise<unknown> {
  return apiClient.put(`/api/students/${studentId}/update-number`, { educmasterNumber });
}

export function getRegistrationSchedule(registrationId: string): Promise<RegistrationSchedule> {
  return apiClient.get(`/api/registrations/${registrationId}/schedule`);
}

export function saveRegistrationSchedule(
  registrationId: string,
  body: { installments: { amount: number; label: string; dueDate: string | null }[] | null; reason: string | null },
): Promise<{ message?: string }> {
  return apiClient.put(`/api/registrations/${registrationId}/schedule`, body);
}
