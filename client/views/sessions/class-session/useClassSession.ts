import { useCallback, useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { toast, toastError } from '@/shared/toast';
import { useCloseSession, useUpdateAttendances, useUpdateSession } from '../sessions.queries';
import { queueOfflineSession } from '../sessions.service';
import { classroomStudentsQuery } from '../teacher.queries';
import { CREATED_OFFLINE_TEXT, NO_ROSTER_TEXT, draftOf, openClassSession, type RosterSource } from '../openSession';
import {
  buildOfflineRecord,
  canClose,
  isValidTime,
  markedAttendances,
  maskTime,
  offlineDescription,
  toDateTime,
  withStatus,
  type SessionDraft,
  type SessionParams,
} from '../sessionRules';
import { clockAt } from '../teacherRules';
import type { AttendanceStatus, ClassSession, SessionAttendance } from '../sessions.types';
import { useDebouncedSave } from './useDebouncedSave';

export const NOTES_DELAY_MS = 3000;
export const TIMETABLE_PATH = '/enseignant/emploi-du-temps';
export const SUMMER_TIMETABLE_PATH = '/enseignant/vacances/emploi-du-temps';
/** Where the session view goes back to: the timetable it was opened from. */
export const timetablePathOf = (summerCourse: boolean | undefined) => (summerCourse ? SUMMER_TIMETABLE_PATH : TIMETABLE_PATH);
export const CLOSE_CONFIRM_TEXT = 'Êtes-vous sûr de vouloir terminer cette séance ?';
export const CLOSED_OFFLINE_TEXT = 'Séance terminée hors-ligne. Elle sera synchronisée au retour du réseau.';
export const CLOSED_TEXT = 'Séance terminée avec succès';
export const CLOSE_FAILED_TEXT = 'Erreur lors de la finalisation';

/** The session on screen: where it lives (server, or this device's queue) and what the teacher typed. */
export interface Working {
  mode: 'online' | 'offline';
  clientId?: string;
  session: ClassSession;
  draft: SessionDraft;
}

export type Phase = { kind: 'loading' } | { kind: 'ready' } | { kind: 'failed'; message: string } | { kind: 'no-roster' };

/**
 * Runs a class session: opens it once per visit, keeps every edit (sent at once online, or the whole
 * session queued again offline) and closes it.
 */
export function useClassSession(params: SessionParams) {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const [phase, setPhase] = useState<Phase>({ kind: 'loading' });
  const [working, setWorking] = useState<Working | null>(null);
  const current = useRef<Working | null>(null);
  const [closing, setClosing] = useState(false);
  const updateSession = useUpdateSession();
  const updateAttendances = useUpdateAttendances();
  const closeSession = useCloseSession();

  // Opened once per visit, with the address the view was opened for.
  const opening = useRef(params);
  const mounted = useRef(false);
  const opened = useRef(false);
  useEffect(() => {
    mounted.current = true;
    if (!opened.current) {
      opened.current = true;
      const address = opening.current;
      const query = classroomStudentsQuery(address.classroomId, address.timetableId || undefined, address.summerCourse);
      const roster: RosterSource = {
        cached: () => queryClient.getQueryData(query.queryKey),
        fetch: () => queryClient.fetchQuery({ ...query, staleTime: 0 }),
      };
      void openClassSession(address, roster).then((result) => {
        if (!mounted.current) return;
        if (result.kind === 'failed') {
          toast.error(result.message);
          setPhase(result);
        } else if (result.kind === 'no-roster') {
          toast.error(NO_ROSTER_TEXT);
          setPhase(result);
        } else {
          const next: Working = {
            mode: result.mode,
            clientId: result.mode === 'offline' ? result.clientId : undefined,
            session: result.session,
            draft: draftOf(result.session),
          };
          current.current = next;
          setWorking(next);
          setPhase({ kind: 'ready' });
          if (result.mode === 'offline' && result.createdOffline) toast.success(CREATED_OFFLINE_TEXT, { duration: 2000 });
        }
      });
    }
    return () => {
      mounted.current = false;
    };
  }, [queryClient]);

  /** Applies an edit to the screen; answers the new state, or nothing once the session is closed. */
  const edit = useCallback((change: (draft: SessionDraft) => SessionDraft): Working | null => {
    const w = current.current;
    if (!w || w.session.status === 'completed') return null;
    const next = { ...w, draft: change(w.draft) };
    current.current = next;
    setWorking(next);
    return next;
  }, []);

  /** Offline, every edit puts the whole session in the queue again, in place of its previous state. */
  const requeue = useCallback((w: Working, status: 'in_progress' | 'completed' = 'in_progress') => {
    return queueOfflineSession(buildOfflineRecord(w.clientId!, w.session, w.draft, status), offlineDescription(w.session));
  }, []);

  const quiet = { onError: () => undefined };

  const saveNotes = useDebouncedSave((notes: string) => {
    const w = current.current;
    if (!w || w.session.status === 'completed') return;
    if (w.mode === 'offline') void requeue(w);
    else updateSession.mutate({ sessionId: w.session.id, changes: { lessonContent: notes } }, quiet);
  }, NOTES_DELAY_MS);

  const setNotes = (notes: string) => {
    if (edit((d) => ({ ...d, notes }))) saveNotes.schedule(notes);
  };

  const setTime = (field: 'arrival' | 'departure', typed: string) => {
    if (field === 'arrival' && current.current?.session.startTimeLocked) return;
    const time = maskTime(typed);
    const w = edit((d) => ({ ...d, [field]: time }));
    if (!w || !isValidTime(time)) return;
    if (w.mode === 'offline') void requeue(w);
    else {
      const key = field === 'arrival' ? 'teacherArrivalTime' : 'teacherDepartureTime';
      updateSession.mutate({ sessionId: w.session.id, changes: { [key]: toDateTime(w.session.sessionDate, time) } }, quiet);
    }
  };

  const changeLine = (studentId: string, change: (line: SessionAttendance) => SessionAttendance) =>
    edit((d) => ({ ...d, attendances: d.attendances.map((a) => (a.studentId === studentId ? change(a) : a)) }));

  const sendLine = (w: Working, studentId: string) => {
    if (w.mode === 'offline') return void requeue(w);
    const line = w.draft.attendances.find((a) => a.studentId === studentId);
    if (!line) return;
    updateAttendances.mutate({ sessionId: w.session.id, attendances: markedAttendances([line]) }, quiet);
  };

  const mark = (studentId: string, status: Exclude<AttendanceStatus, 'unmarked'>) => {
    const now = clockAt().time.slice(0, 5);
    const w = changeLine(studentId, (line) => withStatus(line, status, now));
    if (w) sendLine(w, studentId);
  };

  const setLateTime = (studentId: string, typed: string) => {
    const time = maskTime(typed);
    const w = changeLine(studentId, (line) => ({ ...line, lateArrivalTime: time }));
    if (w && isValidTime(time)) sendLine(w, studentId);
  };

  const close = async () => {
    const w = current.current;
    if (!w || closing || !canClose(w.draft) || w.session.status === 'completed') return;
    if (!window.confirm(CLOSE_CONFIRM_TEXT)) return;
    saveNotes.cancel();
    setClosing(true);
    try {
      if (w.mode === 'offline') {
        await requeue(w, 'completed');
        toast.success(CLOSED_OFFLINE_TEXT, { duration: 4000 });
      } else {
        const { draft, session } = w;
        await closeSession.mutateAsync({
          sessionId: session.id,
          attendances: markedAttendances(draft.attendances, true),
          changes: {
            lessonContent: draft.notes,
            status: 'completed',
            teacherArrivalTime: toDateTime(session.sessionDate, draft.arrival),
            teacherDepartureTime: toDateTime(session.sessionDate, draft.departure),
          },
        });
        toast.success(CLOSED_TEXT);
      }
      navigate(timetablePathOf(opening.current.summerCourse));
    } catch (error) {
      toastError(error, CLOSE_FAILED_TEXT);
      if (mounted.current) setClosing(false);
    }
  };

  return { phase, working, closing, setNotes, setTime, mark, setLateTime, close };
}
