import { apiClient, openDocument } from '@/core/api';
import { listQuery } from '@/shared/list';
import type {
  SummerCourseClassroom,
  SummerCoursePeriodAnswer,
  SummerDeskPaymentBody,
  SummerDeskRegistrationBody,
  SummerPaymentList,
  SummerPeriodBody,
  SummerRegistrationList,
  SummerSlotBody,
  SummerSlotUpdate,
  SummerTimetableEntry,
  TeacherSummerCourses,
  CompletedSummerSessions,
} from './summer.types';

const id = encodeURIComponent;
type Message = { message?: string };

export function getSummerCoursePeriod(schoolId: string, yearId: string): Promise<SummerCoursePeriodAnswer> {
  return apiClient.get(`/api/schools/${id(schoolId)}/summer-course-period${listQuery({ yearId })}`);
}

export function saveSummerCoursePeriod(schoolId: string, body: SummerPeriodBody): Promise<Message> {
  return apiClient.post(`/api/schools/${id(schoolId)}/summer-course-period`, body, { offlineDescription: 'Période des cours de vacances' });
}

export function deleteSummerCoursePeriod(periodId: string): Promise<Message> {
  return apiClient.delete(`/api/summer-course-periods/${id(periodId)}`);
}

export function listSummerCourseClassrooms(periodId: string): Promise<{ items: SummerCourseClassroom[] }> {
  return apiClient.get(`/api/summer-course-periods/${id(periodId)}/classrooms`);
}

export function addSummerCourseClassroom(periodId: string, body: { classroomId: string; fee: number | null; registrationFee: number | null }): Promise<Message> {
  return apiClient.post(`/api/summer-course-periods/${id(periodId)}/classrooms`, body);
}

export function updateSummerCourseClassroom(entryId: string, body: { fee: number | null; registrationFee: number | null }): Promise<Message> {
  return apiClient.patch(`/api/summer-course-classrooms/${id(entryId)}`, body);
}

export function removeSummerCourseClassroom(entryId: string): Promise<Message> {
  return apiClient.delete(`/api/summer-course-classrooms/${id(entryId)}`);
}

export function listSummerCourseTimetables(periodId: string, classroomId?: string): Promise<{ items: SummerTimetableEntry[] }> {
  return apiClient.get(`/api/summer-course-periods/${id(periodId)}/timetables${listQuery({ classroomId })}`);
}

export function createSummerCourseTimetable(periodId: string, body: SummerSlotBody): Promise<Message> {
  return apiClient.post(`/api/summer-course-periods/${id(periodId)}/timetables`, body);
}

export function updateSummerCourseTimetable(slotId: string, body: SummerSlotUpdate): Promise<Message> {
  return apiClient.patch(`/api/summer-course-timetables/${id(slotId)}`, body);
}

export function deleteSummerCourseTimetable(slotId: string): Promise<Message> {
  return apiClient.delete(`/api/summer-course-timetables/${id(slotId)}`);
}

export interface SummerRegistrationFilters {
  yearId?: string;
  classroomId?: string;
  status?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export function listSummerCourseRegistrations(schoolId: string, filters: SummerRegistrationFilters): Promise<SummerRegistrationList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/summer-course-registrations${listQuery({ ...filters })}`);
}

export interface SummerPaymentFilters {
  yearId?: string;
  status?: string;
  method?: string;
  search?: string;
  page?: number;
  limit?: number;
}

export function listSummerCoursePayments(schoolId: string, filters: SummerPaymentFilters): Promise<SummerPaymentList> {
  return apiClient.get(`/api/schools/${id(schoolId)}/summer-course-payments${listQuery({ ...filters })}`);
}

/** A registration taken at the desk. */
export function createSummerCourseRegistration(schoolId: string, body: SummerDeskRegistrationBody): Promise<Message> {
  return apiClient.post(`/api/schools/${id(schoolId)}/summer-course-registrations`, body, {
    offlineDescription: `Inscription aux cours de vacances – ${body.lastname} ${body.firstname}`,
  });
}

/** A payment recorded at the desk for a summer registration. */
export function createSummerCoursePayment(registrationId: string, body: SummerDeskPaymentBody): Promise<Message> {
  return apiClient.post(`/api/summer-course-registrations/${id(registrationId)}/payments`, body, {
    offlineDescription: 'Paiement de cours de vacances',
  });
}

/** Fetches the receipt of a summer payment with the session and opens it in a new window. */
export async function openSummerReceipt(paymentId: string): Promise<void> {
  const pdf = await apiClient.document(`/api/summer-course-payments/${id(paymentId)}/receipt`, { accept: 'application/pdf' });
  openDocument(pdf);
}

/** The teacher's summer courses in the school chosen in the teacher workspace. */
/** The teacher's completed sessions of summer slots between two dates (the summer period). */
export function listCompletedSummerSessions(membershipId: string, from: string, to: string): Promise<CompletedSummerSessions> {
  const query = new URLSearchParams({ membershipId, from, to, summerCourse: '1' });
  return apiClient.get(`/api/sessions/completed?${query.toString()}`, { accept: 'application/json' });
}

export function getTeacherSummerCourses(schoolId?: string): Promise<TeacherSummerCourses> {
  return apiClient.get(`/api/teacher/summer-courses${listQuery({ schoolId })}`);
}
