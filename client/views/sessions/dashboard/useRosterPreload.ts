import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { classroomStudentsQuery } from '../teacher.queries';
import type { TeacherSlot } from '../sessions.types';

/**
 * Keeps the roll call of every slot of the timetable saved on this device (its class, its sub-group or the
 * classes of its joint course), so that a session can start offline.
 */
export function useRosterPreload(timetable: TeacherSlot[] | undefined) {
  const queryClient = useQueryClient();
  useEffect(() => {
    for (const slot of timetable ?? []) {
      if (slot.classroom?.id) void queryClient.prefetchQuery(classroomStudentsQuery(slot.classroom.id, slot.id));
    }
  }, [timetable, queryClient]);
}
