import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, within } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { SummerAssessmentsPage } from './SummerAssessmentsPage';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

const summer = {
  hasSummerCourses: true,
  period: { id: '77', startDate: '2027-07-05', endDate: '2027-08-20' },
  membership: { id: '4' },
  timetable: [{ id: '1', dayOfWeek: 1, startTime: '08:00', endTime: '10:00', course: { id: '11', name: 'SVT' }, classroom: { id: '2', name: '6e A', fullName: '6e A' } }],
};
const policy = { policy: { id: '5', categories: [] }, periods: [], currentPeriodId: null };
const assessment = (id: string, title: string, category: string, gradesCount: number, coefficient = 1) => ({
  id,
  title,
  date: '2027-07-12',
  maxGrade: 20,
  coefficient,
  description: null,
  category: { id: category, name: category },
  gradesCount,
});

function open(routes: Parameters<typeof fakeServer>[0]) {
  const server = fakeServer({ 'GET /api/teacher/summer-courses': json(summer), ...routes });
  renderScreen(<SummerAssessmentsPage />, { path: '/enseignant/vacances/evaluations?classroomId=2&courseId=11', route: '/enseignant/vacances/evaluations', session: { roles: ['ROLE_TEACHER'] } });
  return server;
}

describe('SummerAssessmentsPage', () => {
  it('groups the summer assessments by category, counts their grades and leads to the summer grade sheet', async () => {
    const server = open({
      'GET /api/classrooms/2/grading-policy': json(policy),
      'GET /api/courses/11/classrooms/2/assessments': json({
        items: [assessment('8', 'Interro 1', 'Interrogations', 1), assessment('9', 'Devoir', 'Devoirs', 0, 2), assessment('10', 'Interro 2', 'Interrogations', 3)],
      }),
    });
    const lines = await screen.findAllByTestId('assessment-line');
    expect(lines.map((l) => within(l).getByText(/^\d+ notes?$/).textContent)).toEqual(['1 note', '3 notes', '0 notes']);
    expect(screen.getAllByText(/^(Interrogations|Devoirs)$/).map((h) => h.textContent?.trim())).toEqual(['Interrogations', 'Devoirs']);
    expect(lines[2]).toHaveTextContent('Coeff. 2');
    expect(lines[0]).not.toHaveTextContent('Coeff.');
    const link = within(lines[0]).getByRole('link', { name: 'Saisir notes' });
    expect(link.getAttribute('href')).toMatch(/^\/enseignant\/vacances\/evaluations\/8\/notes\?title=Interro\+1&maxGrade=20&/);
    expect(server.calls('GET /api/courses/11/classrooms/2/assessments')[0].url).toContain('periodId=77');
    expect(screen.getByRole('button', { name: 'Nouvelle evaluation' })).toBeInTheDocument();
  });

  it('says when the class has no summer assessment', async () => {
    open({ 'GET /api/classrooms/2/grading-policy': json(policy), 'GET /api/courses/11/classrooms/2/assessments': json({ items: [] }) });
    expect(await screen.findByText('Aucune evaluation pour les cours de vacances.')).toBeInTheDocument();
  });

  it('tells the teacher when the class has no grading policy, without a button to create', async () => {
    open({ 'GET /api/classrooms/2/grading-policy': json({ message: 'Aucune politique' }, 404) });
    expect(await screen.findByText("Aucune politique de notation configuree pour cette classe. Contactez l'administration.")).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Nouvelle evaluation' })).toBeNull();
  });
});
