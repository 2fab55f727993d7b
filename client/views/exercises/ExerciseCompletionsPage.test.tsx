import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderScreen } from '@/shared/testing/renderScreen';
import { fakeServer, json } from '@/test/fakeServer';
import { ExerciseCompletionsPage } from './ExerciseCompletionsPage';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));

afterEach(() => vi.clearAllMocks());

const answer = {
  exercise: { title: 'Exercice page 42' },
  items: [
    { studentId: 's1', lastname: 'ADJO', firstname: 'Awa', isCompleted: true, comment: 'Bien' },
    { studentId: 's2', lastname: 'BIO', firstname: 'Koffi', isCompleted: false, comment: null },
  ],
};

function open() {
  const server = fakeServer({ 'GET /api/exercises/e1/completions': json(answer), 'POST /api/exercises/e1/completions': json({}) });
  renderScreen(<ExerciseCompletionsPage />, { path: '/enseignant/exercices/e1/suivi', route: '/enseignant/exercices/:exerciseId/suivi', session: { roles: ['ROLE_TEACHER'] } });
  return server;
}

describe('exercise completions', () => {
  it('toggles a student once per click, on the line or on its box, and sends the changed lines only', async () => {
    const user = userEvent.setup();
    const server = open();
    const box = await screen.findByRole('checkbox', { name: 'BIO Koffi' });
    expect(screen.getByText('1/2 fait')).toBeInTheDocument();
    await user.click(box);
    expect(box).toHaveAttribute('data-state', 'checked');
    expect(screen.getByText('2/2 faits')).toBeInTheDocument();
    await user.click(screen.getByText('ADJO Awa'));
    expect(screen.getByRole('checkbox', { name: 'ADJO Awa' })).toHaveAttribute('data-state', 'unchecked');
    expect(screen.getByText('2 modifications')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(server.calls('POST /api/exercises/e1/completions')).toHaveLength(1));
    expect(JSON.parse(server.calls('POST /api/exercises/e1/completions')[0].body!)).toEqual({
      completions: [
        { studentId: 's1', isCompleted: false, comment: 'Bien' },
        { studentId: 's2', isCompleted: true, comment: null },
      ],
    });
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Suivi enregistré'));
  });

  it('keeps "Enregistrer" disabled while nothing changed', async () => {
    open();
    expect(await screen.findByRole('button', { name: 'Enregistrer' })).toBeDisabled();
  });
});
