import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import {
  getCourseProgram,
  setSessionProgramItems,
  updateAttendances,
  updateSession,
  type AttendanceChange,
  type SessionChanges,
} from './sessions.service';
import type { SubjectProgram } from './sessions.types';

export const sessionKeys = {
  /** The programme of a class's course, as a session shows it. */
  program: (classroomId: string, courseId: string) => ['course-program', classroomId, courseId] as const,
};

export function courseProgramQuery(classroomId: string, courseId: string) {
  return queryOptions({
    queryKey: sessionKeys.program(classroomId, courseId),
    queryFn: () => getCourseProgram(classroomId, courseId),
    staleTime: 0,
  });
}

/** One edit of a session in progress; an online edit that fails is not reported (the screen keeps the value). */
export function useUpdateSession() {
  return useMutation({ mutationFn: ({ sessionId, changes }: { sessionId: string; changes: SessionChanges }) => updateSession(sessionId, changes) });
}

export function useUpdateAttendances() {
  return useMutation({
    mutationFn: ({ sessionId, attendances }: { sessionId: string; attendances: AttendanceChange[] }) => updateAttendances(sessionId, attendances),
  });
}

export interface CloseSessionInput {
  sessionId: string;
  attendances: AttendanceChange[];
  changes: SessionChanges & { status: 'completed' };
}

/** Closing online: every marked student first, then the session with its final values. */
export function useCloseSession() {
  return useMutation({
    mutationFn: async ({ sessionId, attendances, changes }: CloseSessionInput) => {
      await updateAttendances(sessionId, attendances);
      await updateSession(sessionId, changes);
    },
  });
}

/** Sets the items this session covered; the answer replaces the programme on screen. */
export function useSetProgramItems(sessionId: string, classroomId: string, courseId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (itemIds: string[]) => setSessionProgramItems(sessionId, itemIds),
    onSuccess: (answer) => {
      const key = sessionKeys.program(classroomId, courseId);
      // The answer is the updated programme; a server that answers only the ids kept is read again.
      if (Array.isArray((answer as Partial<SubjectProgram>).items)) queryClient.setQueryData(key, answer as SubjectProgram);
      else return queryClient.invalidateQueries({ queryKey: key });
    },
  });
}
