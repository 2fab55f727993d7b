import { isNetworkFailure } from '@/core/api';
import { isOnline } from '@/core/offline';
import { findQueuedSession, getSession, queueOfflineSession, startSession } from './sessions.service';
import {
  buildOfflineRecord,
  buildOfflineSession,
  mergeRoster,
  offlineDescription,
  rebuildFromRecord,
  timeOf,
  type SessionDraft,
  type SessionParams,
} from './sessionRules';
import type { ClassSession, ClassStudent } from './sessions.types';

export const LOAD_FAILED_TEXT = 'Erreur lors du chargement de la séance';
export const NO_ROSTER_TEXT =
  "Impossible de demarrer hors-ligne : la liste des eleves n'est pas disponible sur cet appareil. Ouvrez le tableau de bord une fois en ligne pour la pre-charger.";
export const CREATED_OFFLINE_TEXT = 'Seance creee hors-ligne';

/** Where the session's roster comes from: the saved copy, and the request (which also saves it). */
export interface RosterSource {
  cached(): ClassStudent[] | undefined;
  fetch(): Promise<ClassStudent[]>;
}

export type Opening =
  | { kind: 'ready'; mode: 'online'; session: ClassSession }
  | { kind: 'ready'; mode: 'offline'; session: ClassSession; clientId: string; createdOffline: boolean }
  | { kind: 'failed'; message: string }
  | { kind: 'no-roster' };

/** The fields the screen fills from a session. */
export function draftOf(session: ClassSession): SessionDraft {
  return {
    arrival: timeOf(session.teacherArrivalTime),
    departure: timeOf(session.teacherDepartureTime),
    notes: session.lessonContent ?? '',
    attendances: session.attendances,
  };
}

async function fetchOrNothing(roster: RosterSource): Promise<ClassStudent[] | undefined> {
  try {
    return await roster.fetch();
  } catch {
    return undefined;
  }
}

async function startOffline(params: SessionParams, roster: RosterSource): Promise<Opening> {
  const clientId = crypto.randomUUID();
  let students = roster.cached() ?? [];
  if (students.length === 0) students = (await fetchOrNothing(roster)) ?? [];
  if (students.length === 0) return { kind: 'no-roster' };
  const session = buildOfflineSession(clientId, params, students);
  await queueOfflineSession(buildOfflineRecord(clientId, session, draftOf(session), 'in_progress'), offlineDescription(session));
  return { kind: 'ready', mode: 'offline', session, clientId, createdOffline: true };
}

/**
 * Opens the view's session, once per visit: a session still waiting in the offline queue for the same slot
 * and date is resumed offline; else the given session is read, or the slot's session started; without the
 * server (no network, or no answer at all) the session is built on this device from the saved roster.
 */
export async function openClassSession(params: SessionParams, roster: RosterSource): Promise<Opening> {
  if (!params.sessionId) {
    const record = await findQueuedSession(params.timetableId, params.date, params.summerCourse);
    if (record) {
      const session = rebuildFromRecord(record, params, roster.cached());
      return { kind: 'ready', mode: 'offline', session, clientId: record.clientId, createdOffline: false };
    }
  }
  let session: ClassSession;
  try {
    if (params.sessionId) session = await getSession(params.sessionId);
    else if (isOnline()) session = await startSession(params.timetableId, params.date, params.summerCourse);
    else return await startOffline(params, roster);
  } catch (error) {
    if (!isOnline() || isNetworkFailure(error)) return startOffline(params, roster);
    const message = error instanceof Error && error.message ? error.message : LOAD_FAILED_TEXT;
    return { kind: 'failed', message };
  }
  const students = (await fetchOrNothing(roster)) ?? roster.cached();
  return { kind: 'ready', mode: 'online', session: { ...session, attendances: mergeRoster(session.attendances ?? [], students) } };
}
