import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { listCourses } from './teacher-assignments.service';
import { registerTeacher, searchSchoolTeachers, listSchoolTeachers, setTeacherCourses, updateTeacher } from './teachers.service';

export const teacherKeys = {
  schoolTeachers: (schoolId: string) => ['school-teachers', schoolId] as const,
  schoolTeachersOfYear: (schoolId: string, yearId: string | undefined) => ['school-teachers', schoolId, yearId ?? null] as const,
  search: (schoolId: string, text: string) => ['search-teachers', schoolId, text] as const,
  courses: () => ['courses'] as const,
  courseTeachers: (schoolId: string, courseId: string) => ['school-teachers', schoolId, 'course', courseId] as const,
};

export function schoolTeachersQuery(schoolId: string, yearId: string | undefined) {
  return queryOptions({
    queryKey: teacherKeys.schoolTeachersOfYear(schoolId, yearId),
    queryFn: () => listSchoolTeachers(schoolId, yearId),
    placeholderData: keepPreviousData,
  });
}

/** The picker's search: fresh for 30 seconds. */
export function searchTeachersQuery(schoolId: string, text: string, enabled: boolean) {
  return queryOptions({
    queryKey: teacherKeys.search(schoolId, text),
    queryFn: () => searchSchoolTeachers(schoolId, text || undefined),
    enabled,
    staleTime: 30_000,
    select: (answer) => answer.items ?? [],
  });
}

/** The school's teachers of a course (slot dialogs). */
export function courseTeachersQuery(schoolId: string, courseId: string) {
  return queryOptions({
    queryKey: teacherKeys.courseTeachers(schoolId, courseId),
    queryFn: () => searchSchoolTeachers(schoolId, undefined, courseId),
    enabled: Boolean(schoolId && courseId),
    select: (answer) => answer.items ?? [],
  });
}

export function coursesQuery(enabled = true) {
  return queryOptions({
    queryKey: teacherKeys.courses(),
    queryFn: () => listCourses(),
    enabled,
    select: (answer) => answer.items ?? [],
  });
}

type Options<TData, TVars> = WriteOptions<TData, TVars>;

/** A write that refreshes the school's teacher lists before the caller's own success handling. */
function useTeacherWrite<TData, TVars>(schoolId: string, mutationFn: (vars: TVars) => Promise<TData>, options?: Options<TData, TVars>) {
  return useWrite({ mutationFn, refresh: () => [teacherKeys.schoolTeachers(schoolId)] }, options);
}

export function useUpdateTeacher(schoolId: string, options?: Options<unknown, { id: string; body: Record<string, unknown> }>) {
  return useTeacherWrite(schoolId, ({ id, body }) => updateTeacher(id, body), options);
}

export function useSetTeacherCourses(schoolId: string, options?: Options<unknown, { id: string; courseIds: string[] }>) {
  return useTeacherWrite(schoolId, ({ id, courseIds }) => setTeacherCourses(id, courseIds), options);
}

export function useRegisterTeacher(schoolId: string, options?: Options<{ isNewUser?: boolean; unknownSubjects?: string[] }, Record<string, unknown>>) {
  return useTeacherWrite(schoolId, (body) => registerTeacher(schoolId, body), options);
}
