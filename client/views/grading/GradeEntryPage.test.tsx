import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderScreen } from '@/shared/testing/renderScreen';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { GradeEntryPage } from './GradeEntryPage';

const teacher = { roles: ['ROLE_TEACHER'], refresh_token: 'r' };
const line = (id: string, lastname: string, value: number | null = null, isAbsent = false) => ({
  studentId: id,
  registrationId: `r${id}`,
  lastname,
  firstname: 'Élève',
  value,
  isAbsent,
  comment: null,
});

beforeEach(() => setOnline(true));
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('grade sheet', () => {
  it('is typed down the column from the keyboard, with an absence, and sends only the changed lines', async () => {
    const server = fakeServer({
      'GET /api/assessments/a1/grades': json({
        items: [line('1', 'Adjo'), line('2', 'Bada', 12), line('3', 'Cakpo'), line('4', 'Dossa', 7)],
        assessment: { id: 'a1', title: 'Interrogation', maxGrade: 10 },
      }),
      'POST /api/assessments/a1/grades': json({ message: 'Notes enregistrées' }),
    });
    // The address says 20: the server's maximum (10) is the one that counts.
    renderScreen(<GradeEntryPage />, { path: '/enseignant/evaluations/a1/notes?title=Ancien&maxGrade=20', route: '/enseignant/evaluations/:assessmentId/notes', session: teacher });
    const user = userEvent.setup();
    const first = await screen.findByRole('textbox', { name: 'Note de Adjo Élève' });
    expect(screen.getByText('Interrogation • /10')).toBeInTheDocument();
    await user.click(first);
    await user.keyboard('1');
    await user.keyboard('0');
    await user.keyboard('5'); // 105 is above 10: refused
    expect(first).toHaveValue('10');
    await user.keyboard('{Enter}');
    // Bada's 12 came from the server; "a" marks him absent and goes on to Cakpo.
    expect(screen.getByRole('textbox', { name: 'Note de Bada Élève' })).toHaveFocus();
    await user.keyboard('a');
    expect(await screen.findByText('ABS')).toBeInTheDocument();
    const third = screen.getByRole('textbox', { name: 'Note de Cakpo Élève' });
    await waitFor(() => expect(third).toHaveFocus());
    await user.keyboard('9.755{ArrowUp}');
    expect(third).toHaveValue('9.75');
    // Back on the absence: Backspace brings the empty grade field back.
    expect(screen.getByRole('status', { name: 'Bada Élève absent' })).toHaveFocus();
    await user.keyboard('{ArrowDown}{ArrowUp}{Backspace}');
    await waitFor(() => expect(screen.getByRole('textbox', { name: 'Note de Bada Élève' })).toHaveFocus());
    expect(screen.getByRole('textbox', { name: 'Note de Bada Élève' })).toHaveValue('');
    await user.keyboard('a');

    expect(screen.getByText('3 modif.')).toBeInTheDocument();
    expect(screen.getByText('4/4 notés')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Enregistrer 3 notes' }));
    await waitFor(() => expect(server.calls('POST /api/assessments/a1/grades')).toHaveLength(1));
    expect(JSON.parse(server.calls('POST /api/assessments/a1/grades')[0].body!)).toEqual({
      grades: [
        { studentId: '1', registrationId: 'r1', value: 10, isAbsent: false, comment: null },
        { studentId: '2', registrationId: 'r2', value: null, isAbsent: true, comment: null },
        { studentId: '3', registrationId: 'r3', value: 9.75, isAbsent: false, comment: null },
      ],
    });
    expect(await screen.findByRole('button', { name: 'Aucune modification' })).toBeDisabled();
  });

  it('sends a student marked absent then present with no grade', async () => {
    const server = fakeServer({
      'GET /api/assessments/a1/grades': json({ items: [line('1', 'Adjo', 14)] }),
      'POST /api/assessments/a1/grades': json({}),
    });
    renderScreen(<GradeEntryPage />, { path: '/enseignant/evaluations/a1/notes', route: '/enseignant/evaluations/:assessmentId/notes', session: teacher });
    const user = userEvent.setup();
    expect(await screen.findByText('Évaluation • /20')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Marquer absent' }));
    await user.click(screen.getByRole('button', { name: 'Marquer présent' }));
    expect(screen.getByRole('textbox', { name: 'Note de Adjo Élève' })).toHaveValue('');
    await user.click(screen.getByRole('button', { name: 'Enregistrer 1 note' }));
    await waitFor(() => expect(server.calls('POST /api/assessments/a1/grades')).toHaveLength(1));
    expect(JSON.parse(server.calls('POST /api/assessments/a1/grades')[0].body!).grades[0]).toMatchObject({ value: null, isAbsent: false });
  });
});
