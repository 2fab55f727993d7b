import '@/shared/list/jsdomStubs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { SummerExercisesPage } from './SummerExercisesPage';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

const slot = (id: string, course: { id: string; name: string }, classroom: { id: string; name: string; fullName: string } | null) => ({
  id,
  dayOfWeek: 1,
  startTime: '08:00',
  endTime: '10:00',
  course,
  classroom,
});
const svt = { id: '11', name: 'SVT' };
const pc = { id: '12', name: 'Physique-Chimie' };
const sixth = { id: '2', name: '6e A', fullName: 'Sixième A' };
const cm2 = { id: '1', name: 'CM2', fullName: 'CM2' };
const summer = {
  hasSummerCourses: true,
  period: { id: '77', startDate: '2027-07-05', endDate: '2027-08-20' },
  membership: { id: '4' },
  timetable: [slot('1', svt, sixth), slot('2', pc, cm2), slot('3', svt, null), slot('4', pc, sixth), slot('5', svt, sixth)],
};

describe('SummerExercisesPage', () => {
  it('says so when no summer course is assigned', async () => {
    fakeServer({ 'GET /api/teacher/summer-courses': json({ hasSummerCourses: false, period: null, membership: null, timetable: [] }) });
    renderScreen(<SummerExercisesPage />, { session: { roles: ['ROLE_TEACHER'] } });
    expect(await screen.findByText('Aucun cours de vacances ne vous est attribue pour le moment.')).toBeInTheDocument();
  });

  it('lists the summer exercises of the chosen class and course with their completion rates', async () => {
    const server = fakeServer({
      'GET /api/teacher/summer-courses': json(summer),
      'GET /api/courses/12/classrooms/2/exercises': json({
        items: [
          { id: '31', title: 'Les circuits', description: null, date: '2027-07-06', dueDate: null, completionCount: 7, totalStudents: 9 },
          { id: '32', title: 'Les forces', description: null, date: '2027-07-07', dueDate: null, completionCount: 0, totalStudents: 0 },
        ],
      }),
      'GET /api/courses/11/classrooms/1/exercises': json({ items: [] }),
    });
    const user = userEvent.setup();
    renderScreen(<SummerExercisesPage />, { session: { roles: ['ROLE_TEACHER'] } });
    await user.click(await screen.findByRole('combobox', { name: 'Classe' }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['CM2', 'Sixième A']);
    await user.click(screen.getByRole('option', { name: 'Sixième A' }));
    await user.click(screen.getByRole('combobox', { name: 'Cours' }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['SVT', 'Physique-Chimie']);
    await user.click(screen.getByRole('option', { name: 'Physique-Chimie' }));

    const cards = await screen.findAllByTestId('exercise-card');
    expect(cards[0]).toHaveTextContent('78%');
    expect(cards[0]).toHaveTextContent('7/9');
    expect(cards[1]).toHaveTextContent('0%');
    expect(within(cards[0]).getByRole('link', { name: 'Suivi' })).toHaveAttribute('href', '/enseignant/vacances/exercices/31/suivi');
    expect(server.calls('GET /api/courses/12/classrooms/2/exercises')[0].url).toContain('periodId=77');
    expect(screen.getByRole('button', { name: 'Nouvel exercice' })).toBeInTheDocument();

    // Another class clears the course; its own course shows its empty list.
    await user.click(screen.getByRole('combobox', { name: 'Classe' }));
    await user.click(screen.getByRole('option', { name: 'CM2' }));
    expect(screen.getByRole('combobox', { name: 'Cours' })).toHaveTextContent('Selectionner un cours');
    expect(screen.queryByTestId('exercise-card')).toBeNull();
    await user.click(screen.getByRole('combobox', { name: 'Cours' }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Physique-Chimie']);
  });
});
