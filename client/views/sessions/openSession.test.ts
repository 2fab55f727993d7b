import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clear as clearDb, createStore } from 'idb-keyval';
import { OfflineQueue } from '@/core/offline';
import { SessionStore } from '@/core/session/SessionStore';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { NO_ROSTER_TEXT, openClassSession, type RosterSource } from './openSession';
import { buildOfflineRecord, type SessionParams } from './sessionRules';
import { listClassStudents, queueOfflineSession, SYNC_ENDPOINT } from './sessions.service';
import type { ClassSession, ClassStudent, OfflineSessionRecord } from './sessions.types';
import { sessionAnswer, rosterAnswer } from './testAnswers';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }, toastError: vi.fn() }));

const params: SessionParams = {
  timetableId: 't1',
  classroomId: 'c1',
  courseId: 'k1',
  date: '2026-01-05',
  courseName: 'Mathématiques',
  classroomName: '6ème A',
  startTime: '08:00',
  endTime: '10:00',
  sessionId: '',
};

const roster = rosterAnswer.items as ClassStudent[];
function rosterSource(cached: ClassStudent[] | undefined): RosterSource {
  return { cached: () => cached, fetch: async () => (await listClassStudents('c1')).items };
}

beforeEach(async () => {
  await clearDb(createStore('keyval-store', 'keyval'));
  setOnline(true);
  SessionStore.setUser({ token: 'tok', refresh_token: 'r1', roles: ['ROLE_TEACHER'] }, true);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const noAnswer = () => new TypeError('Failed to fetch');

describe('opening a class session', () => {
  it('online: starts the slot\'s session and merges the roster into its attendances', async () => {
    const server = fakeServer({
      'POST /api/sessions/start': json(sessionAnswer),
      'GET /api/classrooms/c1/students': json(rosterAnswer),
    });
    const opening = await openClassSession(params, rosterSource(undefined));
    expect(opening.kind).toBe('ready');
    if (opening.kind !== 'ready') return;
    expect(opening.mode).toBe('online');
    expect(JSON.parse(server.calls('POST /api/sessions/start')[0].body!)).toEqual({ timetableId: 't1', sessionDate: '2026-01-05' });
    expect(opening.session.attendances.map((a) => [a.studentId, a.status])).toEqual([
      ['s1', 'present'],
      ['s2', 'unmarked'],
      ['s3', 'unmarked'],
    ]);
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('reads a given session instead of starting one, and falls back on the saved roster when the roster request fails', async () => {
    const server = fakeServer({
      'GET /api/sessions/42': json(sessionAnswer),
      'GET /api/classrooms/c1/students': json({ message: 'Erreur interne' }, 500),
    });
    const opening = await openClassSession({ ...params, sessionId: '42' }, rosterSource(roster.slice(0, 2)));
    expect(server.calls('POST /api/sessions/start')).toHaveLength(0);
    expect(opening.kind === 'ready' && opening.session.attendances.map((a) => a.studentId)).toEqual(['s1', 's2']);
  });

  it('starts offline when the start gets no answer: one queued record, every student unmarked', async () => {
    fakeServer({ 'POST /api/sessions/start': noAnswer(), 'GET /api/classrooms/c1/students': noAnswer() });
    const opening = await openClassSession(params, rosterSource(roster));
    expect(opening.kind).toBe('ready');
    if (opening.kind !== 'ready' || opening.mode !== 'offline') throw new Error('not offline');
    expect(opening.createdOffline).toBe(true);
    expect(opening.session.id).toBe(`offline-${opening.clientId}`);
    expect(opening.session.attendances.map((a) => a.status)).toEqual(['unmarked', 'unmarked', 'unmarked']);
    const queued = await OfflineQueue.getAll();
    expect(queued).toHaveLength(1);
    expect(queued[0]).toMatchObject({
      id: opening.clientId,
      endpoint: SYNC_ENDPOINT,
      method: 'POST',
      meta: { description: 'Seance hors-ligne - 6ème A (2026-01-05)' },
      body: { sessions: [{ clientId: opening.clientId, timetableId: 't1', sessionDate: '2026-01-05', status: 'in_progress', attendances: [] }] },
    });
  });

  it('does not take a real server failure for a lost network: it shows the error and queues nothing', async () => {
    fakeServer({ 'POST /api/sessions/start': json({ message: 'Ce créneau a été annulé.' }, 500) });
    expect(await openClassSession(params, rosterSource(roster))).toEqual({ kind: 'failed', message: 'Ce créneau a été annulé.' });
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('offline with no roster on this device stops with the pre-load notice and queues nothing', async () => {
    setOnline(false);
    const server = fakeServer({ 'GET /api/classrooms/c1/students': noAnswer() });
    expect(await openClassSession(params, rosterSource(undefined))).toEqual({ kind: 'no-roster' });
    expect(server.calls('POST /api/sessions/start')).toHaveLength(0);
    expect(await OfflineQueue.getCount()).toBe(0);
    expect(NO_ROSTER_TEXT).toMatch(/^Impossible de demarrer hors-ligne/);
  });

  it('resumes the queued session of the same slot and date, with its client id, without asking the server', async () => {
    const record: OfflineSessionRecord = buildOfflineRecord(
      'u-1',
      { timetableId: 't1', sessionDate: '2026-01-05' },
      { arrival: '08:05', departure: '', notes: 'Fractions', attendances: [{ ...(sessionAnswer.attendances[0] as ClassSession['attendances'][0]) }] },
      'in_progress',
    );
    await queueOfflineSession(record, 'Seance hors-ligne - 6ème A (2026-01-05)');
    await queueOfflineSession({ ...record, clientId: 'u-2', sessionDate: '2026-01-12' }, 'autre');
    const server = fakeServer({});
    const opening = await openClassSession(params, rosterSource(roster));
    expect(server.seen).toHaveLength(0);
    if (opening.kind !== 'ready' || opening.mode !== 'offline') throw new Error('not resumed');
    expect(opening.clientId).toBe('u-1');
    expect(opening.createdOffline).toBe(false);
    expect(opening.session.lessonContent).toBe('Fractions');
    expect(opening.session.attendances.map((a) => a.status)).toEqual(['present', 'unmarked', 'unmarked']);
  });
});
