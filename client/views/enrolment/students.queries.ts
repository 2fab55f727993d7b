import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { listStudents } from './students.service';

export const studentKeys = {
  all: ['school-students'] as const,
  school: (schoolId: string) => ['school-students', schoolId] as const,
  list: (schoolId: string, yearId: string | undefined, classroomId: string, search: string, page: number, size: number) =>
    ['school-students', schoolId, yearId, classroomId, search, page, size] as const,
};

/** One class's students, read afresh each time the view shows them. */
export function studentListQuery(schoolId: string, yearId: string | undefined, f: { classroomId: string; search: string; page: number; size: number }) {
  return queryOptions({
    queryKey: studentKeys.list(schoolId, yearId, f.classroomId, f.search, f.page, f.size),
    queryFn: () => listStudents(schoolId, { yearId, classroomId: f.classroomId, search: f.search || undefined, page: f.page, limit: f.size }),
    enabled: Boolean(schoolId && f.classroomId),
    placeholderData: keepPreviousData,
    staleTime: 0,
    refetchOnMount: 'always' as const,
    meta: { persist: false },
  });
}
