import { apiClient, type RequestOptions } from '@/core/api';
import { OfflineQueue } from '@/core/offline';
import type { ClassSession, ClassStudent, OfflineAttendance, OfflineSessionRecord, SubjectProgram } from './sessions.types';

const id = encodeURIComponent;
/** The session requests ask for plain JSON answers. */
const plainJson: RequestOptions = { contentType: 'application/json', accept: 'application/json' };

export const SYNC_ENDPOINT = '/api/sessions/sync';

/**
 * Starts the session of a slot on a date, or finds it again (`summerCourse`: the slot is a summer-course slot).
 * Never queued: without the server, the view starts offline.
 */
export function startSession(timetableId: string, sessionDate: string, summerCourse = false): Promise<ClassSession> {
  const body = summerCourse ? { timetableId, sessionDate, summerCourse: true } : { timetableId, sessionDate };
  return apiClient.post('/api/sessions/start', body, { ...plainJson, skipOfflineQueue: true });
}

export function getSession(sessionId: string): Promise<ClassSession> {
  return apiClient.get(`/api/sessions/${id(sessionId)}`, plainJson);
}

/**
 * The class roster; with a slot, the students of that slot's roll call (its sub-group, or every class of a
 * joint course).
 */
export function listClassStudents(classroomId: string, timetableId?: string, summerCourse = false): Promise<{ items: ClassStudent[] }> {
  const query = timetableId ? `?timetableId=${id(timetableId)}${summerCourse ? '&summerCourse=1' : ''}` : '';
  return apiClient.get(`/api/classrooms/${id(classroomId)}/students${query}`, plainJson);
}

export interface SessionChanges {
  lessonContent?: string;
  teacherArrivalTime?: string;
  teacherDepartureTime?: string;
  status?: 'completed';
}

export function updateSession(sessionId: string, changes: SessionChanges): Promise<unknown> {
  return apiClient.patch(`/api/sessions/${id(sessionId)}`, changes, plainJson);
}

export interface AttendanceChange extends OfflineAttendance {
  comment?: string;
}

export function updateAttendances(sessionId: string, attendances: AttendanceChange[]): Promise<unknown> {
  return apiClient.patch(`/api/sessions/${id(sessionId)}/attendances`, { attendances }, plainJson);
}

export async function getCourseProgram(classroomId: string, courseId: string): Promise<SubjectProgram> {
  const answer = await apiClient.get<{ program: SubjectProgram }>(`/api/classrooms/${id(classroomId)}/courses/${id(courseId)}/program`, plainJson);
  return answer.program;
}

/** Sets the programme items this session covered; answers the updated programme (or only the ids kept). */
export function setSessionProgramItems(sessionId: string, itemIds: string[]): Promise<SubjectProgram | { itemIds: string[] }> {
  return apiClient.put(`/api/sessions/${id(sessionId)}/program-items`, { itemIds }, { ...plainJson, skipOfflineQueue: true });
}

/**
 * Puts the latest state of an offline session in the queue: one entry per client id, replaced at every
 * change, so the queue always holds one record of the session, its newest.
 */
export function queueOfflineSession(record: OfflineSessionRecord, description: string) {
  return OfflineQueue.upsert(record.clientId, {
    endpoint: SYNC_ENDPOINT,
    method: 'POST',
    body: { sessions: [record] },
    meta: { description },
  });
}

/** The queued record of a slot's session on a date, if one is waiting. */
export async function findQueuedSession(timetableId: string, sessionDate: string, summerCourse = false): Promise<OfflineSessionRecord | undefined> {
  for (const entry of await OfflineQueue.getAll()) {
    if (entry.endpoint !== SYNC_ENDPOINT) continue;
    const record = (entry.body as { sessions?: OfflineSessionRecord[] } | undefined)?.sessions?.[0];
    // Summer slots and timetable slots are numbered apart: the same id may name one of each.
    if (record && record.timetableId === timetableId && record.sessionDate === sessionDate && !!record.summerCourse === summerCourse)
      return record;
  }
  return undefined;
}
