import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  addSummerCourseClassroom,
  createSummerCoursePayment,
  createSummerCourseRegistration,
  createSummerCourseTimetable,
  deleteSummerCoursePeriod,
  getTeacherSummerCourses,
  listCompletedSummerSessions,
  deleteSummerCourseTimetable,
  getSummerCoursePeriod,
  listSummerCourseClassrooms,
  listSummerCoursePayments,
  listSummerCourseRegistrations,
  listSummerCourseTimetables,
  removeSummerCourseClassroom,
  saveSummerCoursePeriod,
  updateSummerCourseClassroom,
  updateSummerCourseTimetable,
  type SummerPaymentFilters,
  type SummerRegistrationFilters,
} from './summer.service';
import type { SummerDeskPaymentBody, SummerDeskRegistrationBody, SummerPeriodBody, SummerSlotBody, SummerSlotUpdate } from './summer.types';

export const summerKeys = {
  periods: ['summer-course-period'] as const,
  period: (schoolId: string, yearId: string) => ['summer-course-period', schoolId, yearId] as const,
  classroomsAll: ['summer-course-classrooms'] as const,
  classrooms: (periodId: string) => ['summer-course-classrooms', periodId] as const,
  timetablesAll: ['summer-course-timetables'] as const,
  timetablesOfPeriod: (periodId: string) => ['summer-course-timetables', periodId] as const,
  timetables: (periodId: string, classroomId: string) => ['summer-course-timetables', periodId, classroomId] as const,
  registrationsAll: ['summer-course-registrations'] as const,
  registrations: (schoolId: string, f: SummerRegistrationFilters) =>
    ['summer-course-registrations', schoolId, f.yearId ?? null, f.classroomId ?? null, f.status ?? null, f.search ?? null, f.page ?? 1] as const,
  /** The teacher's completed summer sessions over the period. */
  completedSessions: (membershipId: string, from: string, to: string) => ['summer-completed-sessions', membershipId, from, to] as const,
  paymentsAll: ['summer-course-payments'] as const,
  payments: (schoolId: string, f: SummerPaymentFilters) =>
    ['summer-course-payments', schoolId, f.yearId ?? null, f.status ?? null, f.method ?? null, f.search ?? null, f.page ?? 1] as const,
};

const afresh = { staleTime: 0, refetchOnMount: 'always' as const };

export function summerPeriodQuery(schoolId: string, yearId: string | undefined, fresh = false) {
  return queryOptions({
    queryKey: summerKeys.period(schoolId, yearId ?? ''),
    queryFn: () => getSummerCoursePeriod(schoolId, yearId!),
    enabled: Boolean(schoolId && yearId),
    ...(fresh ? afresh : {}),
  });
}

export function summerClassroomsQuery(periodId: string | undefined, fresh = false) {
  return queryOptions({
    queryKey: summerKeys.classrooms(periodId ?? ''),
    queryFn: () => listSummerCourseClassrooms(periodId!),
    enabled: Boolean(periodId),
    select: (answer) => answer.items ?? [],
    ...(fresh ? afresh : {}),
  });
}

export function summerTimetablesQuery(periodId: string, classroomId: string) {
  return queryOptions({
    queryKey: summerKeys.timetables(periodId, classroomId),
    queryFn: () => listSummerCourseTimetables(periodId, classroomId),
    enabled: Boolean(periodId && classroomId),
    select: (answer) => answer.items ?? [],
  });
}

/** The registration list is read afresh each time the view shows it. */
export function summerRegistrationsQuery(schoolId: string, filters: SummerRegistrationFilters) {
  return queryOptions({
    queryKey: summerKeys.registrations(schoolId, filters),
    queryFn: () => listSummerCourseRegistrations(schoolId, filters),
    enabled: Boolean(schoolId && filters.yearId),
    placeholderData: keepPreviousData,
    ...afresh,
  });
}

export function summerPaymentsQuery(schoolId: string, filters: SummerPaymentFilters) {
  return queryOptions({
    queryKey: summerKeys.payments(schoolId, filters),
    queryFn: () => listSummerCoursePayments(schoolId, filters),
    enabled: Boolean(schoolId && filters.yearId),
    placeholderData: keepPreviousData,
  });
}

type Options<TData, TVars> = WriteOptions<TData, TVars>;
type Message = { message?: string };

export function useSaveSummerPeriod(schoolId: string, options?: Options<Message, SummerPeriodBody>) {
  return useWrite({ mutationFn: (body: SummerPeriodBody) => saveSummerCoursePeriod(schoolId, body), refresh: () => [summerKeys.periods] }, options);
}

export function useDeleteSummerPeriod(options?: Options<Message, string>) {
  return useWrite(
    { mutationFn: (periodId: string) => deleteSummerCoursePeriod(periodId), refresh: () => [summerKeys.periods, summerKeys.classroomsAll, summerKeys.timetablesAll] },
    options,
  );
}

export function useAddSummerClassroom(periodId: string, options?: Options<Message, { classroomId: string; fee: number | null; registrationFee: number | null }>) {
  return useWrite(
    { mutationFn: (body: { classroomId: string; fee: number | null; registrationFee: number | null }) => addSummerCourseClassroom(periodId, body), refresh: () => [summerKeys.classrooms(periodId), summerKeys.periods] },
    options,
  );
}

export function useUpdateSummerClassroom(periodId: string, options?: Options<Message, { id: string; fee: number | null; registrationFee: number | null }>) {
  return useWrite(
    { mutationFn: ({ id, ...body }: { id: string; fee: number | null; registrationFee: number | null }) => updateSummerCourseClassroom(id, body), refresh: () => [summerKeys.classrooms(periodId)] },
    options,
  );
}

export function useRemoveSummerClassroom(periodId: string, options?: Options<Message, string>) {
  return useWrite(
    { mutationFn: (id: string) => removeSummerCourseClassroom(id), refresh: () => [summerKeys.classrooms(periodId), summerKeys.timetablesOfPeriod(periodId), summerKeys.periods] },
    options,
  );
}

export function useCreateSummerSlot(periodId: string, options?: Options<Message, SummerSlotBody>) {
  return useWrite(
    { mutationFn: (body: SummerSlotBody) => createSummerCourseTimetable(periodId, body), refresh: () => [summerKeys.timetablesOfPeriod(periodId), summerKeys.periods] },
    options,
  );
}

export function useUpdateSummerSlot(periodId: string, options?: Options<Message, { id: string } & SummerSlotUpdate>) {
  return useWrite(
    { mutationFn: ({ id, ...body }: { id: string } & SummerSlotUpdate) => updateSummerCourseTimetable(id, body), refresh: () => [summerKeys.timetablesOfPeriod(periodId)] },
    options,
  );
}

export function useDeleteSummerSlot(periodId: string, options?: Options<Message, string>) {
  return useWrite(
    { mutationFn: (id: string) => deleteSummerCourseTimetable(id), refresh: () => [summerKeys.timetablesOfPeriod(periodId), summerKeys.periods] },
    options,
  );
}

export function useCreateSummerRegistration(schoolId: string, options?: Options<Message, SummerDeskRegistrationBody>) {
  return useWrite(
    { mutationFn: (body: SummerDeskRegistrationBody) => createSummerCourseRegistration(schoolId, body), refresh: () => [summerKeys.registrationsAll] },
    options,
  );
}

export function useCreateSummerPayment(options?: Options<Message, { registrationId: string } & SummerDeskPaymentBody>) {
  return useWrite(
    {
      mutationFn: ({ registrationId, ...body }: { registrationId: string } & SummerDeskPaymentBody) => createSummerCoursePayment(registrationId, body),
      refresh: () => [summerKeys.registrationsAll, summerKeys.paymentsAll],
    },
    options,
  );
}

/** Shared by the teacher's four summer views. */
export function teacherSummerCoursesQuery(schoolId: string | null | undefined) {
  return queryOptions({
    queryKey: ['teacher-summer-courses', schoolId ?? null] as const,
    queryFn: () => getTeacherSummerCourses(schoolId ?? undefined),
  });
}

/** The teacher's completed summer sessions over the whole summer period; waits for the membership and the period. */
export function completedSummerSessionsQuery(membershipId: string | undefined, from: string | undefined, to: string | undefined) {
  return queryOptions({
    queryKey: summerKeys.completedSessions(membershipId ?? '', from ?? '', to ?? ''),
    queryFn: () => listCompletedSummerSessions(membershipId!, from!, to!),
    enabled: !!membershipId && !!from && !!to,
  });
}
