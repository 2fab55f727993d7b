import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import { teacherDashboardKeys, teacherSchoolStore } from '@/core/context';
import { renderScreen } from '@/shared/testing/renderScreen';
import { currentTeacherMembershipId } from './teacher.queries';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { TeacherDashboardPage } from './dashboard/TeacherDashboardPage';
import { TeacherTimetablePage } from './timetable/TeacherTimetablePage';
import { TeacherClassesPage } from './classes/TeacherClassesPage';
import { rosterAnswer } from './testAnswers';
import type { TeacherDashboard, TeacherSlot } from './sessions.types';

const teacher = { roles: ['ROLE_TEACHER'], refresh_token: 'r' };

const slot = (id: string, day: number, start: string, end: string, classroomId = 'c1', fullName = '6ème A'): TeacherSlot => ({
  id,
  dayOfWeek: day,
  startTime: start,
  endTime: end,
  hoursNumber: 2,
  course: { id: 'k1', name: 'Mathématiques', code: 'MATH' },
  classroom: { id: classroomId, name: fullName, fullName },
});

const dashboard: TeacherDashboard = {
  hasAccess: true,
  user: { firstname: 'Jean', lastname: 'Dossou' },
  membership: { id: 'm1', roles: ['ROLE_TEACHER'], roleLabels: ['Enseignant'] },
  school: { id: 'sc1', name: 'CEG Le Lac' } as TeacherDashboard['school'],
  academicYear: { label: '2025-2026' } as TeacherDashboard['academicYear'],
  statistics: { classroomCount: 2, courseCount: 1, totalWeeklyHours: 6 },
  timetable: [slot('s-past', 1, '07:00:00', '08:00:00'), slot('s-now', 1, '08:00:00', '10:00:00'), slot('s-next', 1, '15:00:00', '17:00:00', 'c2', '5ème B'), slot('s-tue', 2, '08:00:00', '10:00:00')],
  extraSessions: [
    {
      id: 'x1',
      status: 'approved',
      proposedDate: '2026-01-05',
      startTime: '17:00',
      endTime: '18:00',
      course: { name: 'Mathématiques' },
      classroom: { fullName: '5ème B' },
      type: 'rattrapage',
      typeLabel: 'Rattrapage',
    },
  ],
};

function at(localIso: string) {
  vi.useFakeTimers({ toFake: ['Date'] });
  // The school's clock (Africa/Porto-Novo) is one hour ahead of UTC.
  vi.setSystemTime(new Date(`${localIso}+01:00`));
}

beforeEach(() => setOnline(true));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('teacher dashboard', () => {
  it("greets, counts, lists today's lessons with their state, and keeps the roll call of every slot on the device", async () => {
    at('2026-01-05T09:59:00');
    const server = fakeServer({ 'GET /api/dashboard/teacher': json(dashboard), 'GET /api/classrooms/': json(rosterAnswer) });
    renderScreen(<TeacherDashboardPage />, { path: '/enseignant/dashboard', session: teacher });
    expect(await screen.findByText('Bonjour,')).toBeInTheDocument();
    expect(screen.getByText('Jean Dossou')).toBeInTheDocument();
    expect(screen.getByText('Année 2025-2026')).toBeInTheDocument();
    expect(screen.getByText('Emploi du temps - Lundi')).toBeInTheDocument();
    const lines = screen.getAllByRole('listitem');
    expect(lines.map((li) => li.textContent)).toEqual([
      '07:00 - 08:00Mathématiques6ème ATerminé',
      '08:00 - 10:00Mathématiques6ème AEn cours',
      '15:00 - 17:00Mathématiques5ème BA venir',
      '17:00 - 18:00Mathématiques5ème B - RattrapageRattrapage',
    ]);
    const asked = () => server.calls('GET /api/classrooms/').map((r) => `${new URL(r.url).pathname}${new URL(r.url).search}`).sort();
    await waitFor(() =>
      expect(asked()).toEqual([
        '/api/classrooms/c1/students?timetableId=s-now',
        '/api/classrooms/c1/students?timetableId=s-past',
        '/api/classrooms/c1/students?timetableId=s-tue',
        '/api/classrooms/c2/students?timetableId=s-next',
      ]),
    );
  });

  it('says so when the teacher has no access to the school', async () => {
    fakeServer({ 'GET /api/dashboard/teacher': json({ hasAccess: false, message: "Vous n'avez pas accès à l'espace enseignant." }) });
    renderScreen(<TeacherDashboardPage />, { path: '/enseignant/dashboard', session: teacher });
    expect(await screen.findByText('Accès refusé')).toBeInTheDocument();
    expect(screen.getByText("Vous n'avez pas accès à l'espace enseignant.")).toBeInTheDocument();
  });
});

describe('teacher week', () => {
  it("opens on today's tab and offers to run today's ongoing and coming lessons only", async () => {
    at('2026-01-05T09:00:00');
    fakeServer({ 'GET /api/dashboard/teacher': json(dashboard) });
    renderScreen(<TeacherTimetablePage />, { path: '/enseignant/emploi-du-temps', session: teacher });
    const manage = await screen.findByRole('link', { name: 'Gérer' });
    expect(new URL(manage.getAttribute('href')!, 'http://app.test').searchParams.get('timetableId')).toBe('s-now');
    expect(screen.getAllByRole('link', { name: 'Démarrer' })).toHaveLength(1);
    const past = screen.getByText('07:00 - 08:00').closest('li')!;
    expect(within(past).queryByRole('link')).toBeNull();
  });

  it('on a Sunday opens on Monday with no lesson to start', async () => {
    at('2026-01-11T09:00:00');
    fakeServer({ 'GET /api/dashboard/teacher': json(dashboard) });
    renderScreen(<TeacherTimetablePage />, { path: '/enseignant/emploi-du-temps', session: teacher });
    expect(await screen.findByText('07:00 - 08:00')).toBeInTheDocument();
    expect(screen.queryAllByRole('link')).toHaveLength(0);
    expect(screen.getByText('17:00 - 18:00')).toBeInTheDocument();
  });
});

it('shows the empty state of the classes when the dashboard cannot be read', async () => {
  fakeServer({ 'GET /api/dashboard/teacher': json({ message: 'Erreur interne' }, 500) });
  renderScreen(<TeacherClassesPage />, { path: '/enseignant/classes', session: teacher });
  expect(await screen.findByText('Aucune classe attribuée')).toBeInTheDocument();
});

it("gives the teacher's membership id of the selected school from the cached dashboard only", () => {
  const client = new QueryClient();
  teacherSchoolStore.setSelectedSchoolId('sc1');
  expect(currentTeacherMembershipId(client)).toBeUndefined();
  client.setQueryData(teacherDashboardKeys.forSchool('sc2'), dashboard);
  expect(currentTeacherMembershipId(client)).toBeUndefined();
  client.setQueryData(teacherDashboardKeys.forSchool('sc1'), dashboard);
  expect(currentTeacherMembershipId(client)).toBe('m1');
  client.setQueryData(teacherDashboardKeys.forSchool('sc1'), { hasAccess: false });
  expect(currentTeacherMembershipId(client)).toBeUndefined();
  teacherSchoolStore.setSelectedSchoolId(null);
});
