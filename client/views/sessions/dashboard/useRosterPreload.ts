import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { classroomStudentsQuery } from '../teacher.queries';
import type { TeacherSlot } from '../sessions.types';

/** Keeps the roster of every class of the timetable saved on this device, so that a session can start offline. */
export function useRosterPreload(timetable: TeacherSlot[] | undefined) {
  const queryClient = useQueryClient();
  useEffect(() => {
    const ids = new Set((timetable ?? []).map((s) => s.classroom?.id).filter((id): id is string => !!id));
    for (const id of ids) void queryClient.prefetchQuery(classroomStudentsQuery(id));
  }, [timetable, queryClient]);
}
