import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { clear as clearDb, createStore } from 'idb-keyval';
import { OfflineQueue } from '@/core/offline';
import { renderScreen } from '@/shared/testing/renderScreen';
import { fakeServer, json, setOnline, type SeenRequest } from '@/test/fakeServer';
import { programAnswer, rosterAnswer, sessionAnswer } from '../testAnswers';
import type { OfflineSessionRecord } from '../sessions.types';
import { ClassSessionPage } from './ClassSessionPage';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn((e: { message?: string }, fallback: string) => toasts.error(e?.message || fallback)) }));

const ADDRESS =
  '/enseignant/seance?timetableId=t1&classroomId=c1&courseId=k1&date=2026-01-05&courseName=Math%C3%A9matiques&classroomName=6%C3%A8me%20A&startTime=08:00&endTime=10:00';

const teacher = { roles: ['ROLE_TEACHER'], refresh_token: 'r' };
const open = (path = ADDRESS) => renderScreen(<ClassSessionPage />, { path, route: '/enseignant/seance', session: teacher });
const bodies = (requests: SeenRequest[]) => requests.map((r) => JSON.parse(r.body!));

async function queuedRecords(): Promise<OfflineSessionRecord[]> {
  return (await OfflineQueue.getAll()).map((m) => (m.body as { sessions: OfflineSessionRecord[] }).sessions[0]);
}

beforeEach(async () => {
  await clearDb(createStore('keyval-store', 'keyval'));
  setOnline(true);
  vi.spyOn(window, 'confirm').mockReturnValue(true);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

function onlineServer(session: object = sessionAnswer, programItemsAnswer: object = programAnswer.program) {
  return fakeServer({
    'POST /api/sessions/start': json(session),
    'GET /api/classrooms/c1/students': json(rosterAnswer),
    'GET /api/classrooms/c1/courses/k1/program': json(programAnswer),
    'PATCH /api/sessions/42/attendances': json({}),
    'PATCH /api/sessions/42': json({}),
    'PUT /api/sessions/42/program-items': json(programItemsAnswer),
  });
}

describe('class session online', () => {
  it('opened without a lesson in its address, asks nothing and leads to the timetable', async () => {
    const server = onlineServer();
    open('/enseignant/seance');
    expect(await screen.findByText('Aucune séance choisie')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'emploi du temps' })).toHaveAttribute('href', '/enseignant/emploi-du-temps');
    expect(server.seen.filter((r) => r.url.includes('/api/sessions'))).toHaveLength(0);
  });

  it('saves a typed time only once it is a whole HH:MM', async () => {
    const user = userEvent.setup();
    const server = onlineServer();
    open();
    const arrival = await screen.findByLabelText("Heure d'arrivée");
    await user.type(arrival, '8');
    await user.type(arrival, '1');
    expect(arrival).toHaveValue('81');
    const departure = screen.getByLabelText('Heure de départ');
    await user.type(departure, '1015');
    expect(departure).toHaveValue('10:15');
    await waitFor(() => expect(server.calls('PATCH /api/sessions/42')).toHaveLength(1));
    expect(bodies(server.calls('PATCH /api/sessions/42'))).toEqual([{ teacherDepartureTime: '2026-01-05T10:15:00' }]);

    await user.clear(arrival);
    await user.type(arrival, '0815');
    expect(arrival).toHaveValue('08:15');
    await waitFor(() => expect(server.calls('PATCH /api/sessions/42')).toHaveLength(2));
    expect(bodies(server.calls('PATCH /api/sessions/42'))[1]).toEqual({ teacherArrivalTime: '2026-01-05T08:15:00' });
  });

  it('keeps a late time when "Retard" is chosen again, and drops it when the student is then present', async () => {
    const user = userEvent.setup();
    const server = onlineServer();
    open();
    const awa = await screen.findByRole('listitem', { name: 'Zinsou Awa' });
    await user.click(within(awa).getByRole('button', { name: 'Retard' }));
    const late = within(awa).getByLabelText("Heure d'arrivée de Zinsou Awa");
    await user.clear(late);
    await user.type(late, '0810');
    await user.click(within(awa).getByRole('button', { name: 'Retard' }));
    expect(late).toHaveValue('08:10');
    await user.click(within(awa).getByRole('button', { name: 'Présent' }));
    expect(within(awa).queryByLabelText("Heure d'arrivée de Zinsou Awa")).toBeNull();
    await waitFor(() => expect(server.calls('PATCH /api/sessions/42/attendances')).toHaveLength(4));
    const sent = bodies(server.calls('PATCH /api/sessions/42/attendances')).map((b) => b.attendances);
    expect(sent[0][0]).toMatchObject({ studentId: 's2', status: 'late' });
    expect(sent.slice(1)).toEqual([
      [{ studentId: 's2', status: 'late', lateArrivalTime: '08:10' }],
      [{ studentId: 's2', status: 'late', lateArrivalTime: '08:10' }],
      [{ studentId: 's2', status: 'present' }],
    ]);
  });

  it("lists the slot's roster with the server marks and sums them up", async () => {
    const server = onlineServer();
    open();
    expect(await screen.findByTestId('roll-call-summary')).toHaveTextContent('2 non marqués · 1 P · 0 A · 0 R · 3 élèves');
    expect(screen.queryByText(/Ailleurs/)).toBeNull();
    expect(screen.getByText('6ème A • 08:00 - 10:00')).toBeInTheDocument();
    expect(screen.getByText('En cours')).toBeInTheDocument();
    expect(new URL(server.calls('GET /api/classrooms/c1/students')[0].url).searchParams.get('timetableId')).toBe('t1');
  });

  it('closes only when complete: every student first, then the session, and goes back to the timetable', async () => {
    const user = userEvent.setup();
    const server = onlineServer({ ...sessionAnswer, teacherArrivalTime: '2026-01-05T08:00:00', lessonContent: 'Fractions' });
    open();
    const close = await screen.findByRole('button', { name: 'Terminer le cours' });
    expect(close).toBeDisabled();
    await user.click(within(screen.getByRole('listitem', { name: 'Zinsou Awa' })).getByRole('button', { name: 'Absent' }));
    await user.click(within(screen.getByRole('listitem', { name: 'Houngbo Ines' })).getByRole('button', { name: 'Présent' }));
    await user.type(screen.getByLabelText('Heure de départ'), '0755');
    expect(close).toBeDisabled();
    await user.clear(screen.getByLabelText('Heure de départ'));
    await user.type(screen.getByLabelText('Heure de départ'), '1000');
    // The button follows the draft, whose last changes may land after the last keystroke on a busy machine.
    await waitFor(() => expect(close).toBeEnabled());
    await user.click(close);

    expect(window.confirm).toHaveBeenCalledWith('Êtes-vous sûr de vouloir terminer cette séance ?');
    await waitFor(() => expect(screen.getByTestId('current-path')).toHaveTextContent('/enseignant/emploi-du-temps'));
    expect(toasts.success).toHaveBeenCalledWith('Séance terminée avec succès');
    const order = server.seen.filter((r) => r.method === 'PATCH').slice(-2);
    expect(order.map((r) => new URL(r.url, 'http://x').pathname)).toEqual(['/api/sessions/42/attendances', '/api/sessions/42']);
    expect(JSON.parse(order[0].body!).attendances).toHaveLength(3);
    expect(JSON.parse(order[1].body!)).toEqual({
      lessonContent: 'Fractions',
      status: 'completed',
      teacherArrivalTime: '2026-01-05T08:00:00',
      teacherDepartureTime: '2026-01-05T10:00:00',
    });
  });

  it('saves the notes after a pause in typing', async () => {
    const user = userEvent.setup();
    const server = onlineServer();
    open();
    await user.type(await screen.findByPlaceholderText('Décrivez les notions abordées pendant le cours...'), 'Fractions');
    await waitFor(() => expect(server.calls('PATCH /api/sessions/42')).toHaveLength(1));
    expect(bodies(server.calls('PATCH /api/sessions/42'))).toEqual([{ lessonContent: 'Fractions' }]);
  });

  it('shows the programme without what earlier sessions finished, and ticks a leaf for this session', async () => {
    const user = userEvent.setup();
    const server = onlineServer();
    open();
    await user.click(await screen.findByRole('button', { name: /Nombres décimaux/ }));
    expect(screen.getByText('2 à traiter')).toBeInTheDocument();
    expect(screen.queryByText('Lecture')).toBeNull();
    expect(screen.getByRole('button', { name: /Comparaison/ })).toHaveTextContent('en cours · 2 séance(s)');
    expect(screen.getByText('En retard')).toBeInTheDocument();
    expect(screen.getByText('12h passées / 16h prévues')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Addition/ }));
    await waitFor(() => expect(server.calls('PUT /api/sessions/42/program-items')).toHaveLength(1));
    expect(bodies(server.calls('PUT /api/sessions/42/program-items'))).toEqual([{ itemIds: ['l3'] }]);
  });

  it('reads the programme again when the server answers only the ids it kept', async () => {
    const user = userEvent.setup();
    const server = onlineServer(sessionAnswer, { sessionId: '42', itemIds: ['l3'] });
    open();
    await user.click(await screen.findByRole('button', { name: /Nombres décimaux/ }));
    await user.click(screen.getByRole('button', { name: /Addition/ }));
    await waitFor(() => expect(server.calls('GET /api/classrooms/c1/courses/k1/program')).toHaveLength(2));
    expect(screen.getByRole('button', { name: /Comparaison/ })).toBeInTheDocument();
  });
});

describe('class session offline', () => {
  it('keeps one queue record, replaced at every change, and closes it as completed with every student', async () => {
    setOnline(false);
    const user = userEvent.setup();
    const server = fakeServer({ 'GET /api/classrooms/c1/students': json(rosterAnswer) });
    open();
    expect(await screen.findByText('Hors-ligne')).toBeInTheDocument();
    expect(toasts.success).toHaveBeenCalledWith('Seance creee hors-ligne', { duration: 2000 });
    expect(screen.queryByText('Programme')).toBeNull();

    await user.click(within(screen.getByRole('listitem', { name: 'Adjovi Koffi' })).getByRole('button', { name: 'Présent' }));
    await user.click(within(screen.getByRole('listitem', { name: 'Zinsou Awa' })).getByRole('button', { name: 'Absent' }));
    await waitFor(async () => expect((await queuedRecords())[0]?.attendances).toHaveLength(2));
    expect(await OfflineQueue.getCount()).toBe(1);

    await user.click(within(screen.getByRole('listitem', { name: 'Houngbo Ines' })).getByRole('button', { name: 'Présent' }));
    await user.type(screen.getByLabelText("Heure d'arrivée"), '0800');
    await user.type(screen.getByLabelText('Heure de départ'), '1000');
    await user.type(screen.getByLabelText('Notions abordées'), 'Fractions');
    await user.click(screen.getByRole('button', { name: 'Terminer le cours' }));

    await waitFor(() => expect(screen.getByTestId('current-path')).toHaveTextContent('/enseignant/emploi-du-temps'));
    expect(toasts.success).toHaveBeenCalledWith('Séance terminée hors-ligne. Elle sera synchronisée au retour du réseau.', { duration: 4000 });
    const records = await queuedRecords();
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({
      status: 'completed',
      lessonContent: 'Fractions',
      teacherArrivalTime: '2026-01-05T08:00:00',
      teacherDepartureTime: '2026-01-05T10:00:00',
    });
    expect(records[0].attendances.map((a) => a.studentId).sort()).toEqual(['s1', 's2', 's3']);
    expect(server.seen.filter((r) => r.method !== 'GET')).toHaveLength(0);
  });
});

it('saves the notes typed just before leaving the view', async () => {
  const user = userEvent.setup();
  const server = onlineServer();
  const { unmount } = open();
  await user.type(await screen.findByLabelText('Notions abordées'), 'Fractions');
  unmount();
  await waitFor(() => expect(server.calls('PATCH /api/sessions/42')).toHaveLength(1));
  expect(bodies(server.calls('PATCH /api/sessions/42'))).toEqual([{ lessonContent: 'Fractions' }]);
});
