import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { TimetableEntry } from '@/views/pedagogy';
import type { CompletedSessionsAnswer, MonitoredSession, MonitoringContext, SessionFilter } from './monitoring.types';

const id = encodeURIComponent;

export function getMonitoringContext(): Promise<MonitoringContext> {
  return apiClient.get('/api/session-monitoring/context');
}

export function listSchoolSessions(schoolId: string, filter: SessionFilter): Promise<{ items: MonitoredSession[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/sessions${listQuery({ ...filter })}`);
}

export function listTeacherTimetables(membershipId: string): Promise<{ items: TimetableEntry[] }> {
  return apiClient.get(`/api/memberships/${id(membershipId)}/timetables`);
}

/** `teacherArrivalTime` is the day, "T", the time and ":00". */
export function startOnBehalf(body: { timetableId: string; sessionDate: string; teacherArrivalTime: string }): Promise<unknown> {
  return apiClient.post('/api/sessions/start-on-behalf', body, { offlineDescription: "Démarrage d'une séance pour un enseignant" });
}

export function listCompletedSessions(membershipId: string, from: string, to: string): Promise<CompletedSessionsAnswer> {
  return apiClient.get(`/api/sessions/completed${listQuery({ membershipId, from, to })}`);
}
