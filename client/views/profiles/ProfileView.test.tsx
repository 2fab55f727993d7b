import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { SessionStore } from '@/core/session/SessionStore';
import { ProfileView } from './ProfileView';
import { TeacherSchoolCard } from './TeacherSchoolCard';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));
const offline = vi.hoisted(() => ({ renameQueueOwner: vi.fn(async () => {}) }));
vi.mock('@/core/offline', async (original) => ({ ...(await original<object>()), renameQueueOwner: offline.renameQueueOwner }));

const profile = { firstname: 'Awa', lastname: 'Dossou', email: 'comptable@lauriers.test', phone: '0197000000', npi: '1000000009' };
const session = { roles: ['ROLE_ACCOUNTANT'], firstname: 'Awa', lastname: 'Dossou', email: 'comptable@lauriers.test' };

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
  SessionStore.setUser(null);
});

describe('ProfileView', () => {
  it('enables saving only after a real change, then updates the session and follows the new e-mail', async () => {
    const server = fakeServer({
      'GET /api/user/profile': json(profile),
      'PATCH /api/user/profile': (req) => json({ user: { ...profile, ...JSON.parse(req.body!) } }),
    });
    renderScreen(<ProfileView roleLabel="Responsable" />, { path: '/profil', session });
    expect(await screen.findByText('Responsable')).toBeInTheDocument();
    const save = await screen.findByRole('button', { name: 'Enregistrer les modifications' });
    expect(save).toBeDisabled();
    expect(screen.getByLabelText('NPI (non modifiable)')).toHaveValue('1000000009');

    const email = screen.getByLabelText('Email');
    await userEvent.clear(email);
    await userEvent.type(email, 'awa@b');
    expect(save).toBeDisabled();
    await userEvent.type(email, '.bj');
    await userEvent.clear(screen.getByLabelText('Prénom'));
    await userEvent.type(screen.getByLabelText('Prénom'), '  Adjoa ');
    expect(save).toBeEnabled();
    await userEvent.click(save);

    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Profil mis à jour'));
    expect(JSON.parse(server.calls('PATCH /api/user/profile')[0].body!)).toEqual({ firstname: 'Adjoa', lastname: 'Dossou', email: 'awa@b.bj', phone: '0197000000' });
    expect(server.calls('PATCH /api/user/profile')[0].headers.get('Content-Type')).toBe('application/json');
    expect(SessionStore.getState().session).toMatchObject({ firstname: 'Adjoa', email: 'awa@b.bj', roles: ['ROLE_ACCOUNTANT'] });
    expect(offline.renameQueueOwner).toHaveBeenCalledWith('comptable@lauriers.test', 'awa@b.bj');
  });

  it('shows the server refusal of a password change and keeps the form open', async () => {
    fakeServer({
      'GET /api/user/profile': json(profile),
      'POST /api/user/change-password': json({ message: 'Mot de passe actuel incorrect.' }, 422),
    });
    renderScreen(<ProfileView roleLabel="Caissier" />, { path: '/caisse/profil', session });
    await userEvent.click(await screen.findByRole('button', { name: /Changer le mot de passe/ }));
    await userEvent.type(screen.getByPlaceholderText('Mot de passe actuel'), 'ancien-mdp');
    await userEvent.type(screen.getByPlaceholderText('Minimum 8 caractères'), '1234567');
    expect(screen.getByText('Au moins 8 caractères')).toBeInTheDocument();
    const submit = screen.getByRole('button', { name: 'Modifier le mot de passe' });
    expect(submit).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText('Minimum 8 caractères'), '8');
    await userEvent.type(screen.getByPlaceholderText('Confirmer le mot de passe'), '12345678');
    await userEvent.click(submit);
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Mot de passe actuel incorrect.'));
    expect(screen.getByRole('button', { name: 'Modifier le mot de passe' })).toBeInTheDocument();
    expect(SessionStore.getState().status).toBe('Authenticated');
  });
});

describe('TeacherSchoolCard', () => {
  it("shows the teacher's classes, courses and weekly hours from the dashboard answer", () => {
    renderScreen(
      <TeacherSchoolCard
        answer={{
          hasAccess: true,
          school: { id: '1', name: 'Complexe Scolaire Les Lauriers' },
          academicYear: { label: '2026-2027' },
          membership: { id: 'm1', roles: ['ROLE_TEACHER'], roleLabels: ['Enseignant'] },
          statistics: { classroomCount: 3, courseCount: 2, totalWeeklyHours: 12.5 },
        } as never}
      />,
    );
    const figure = (label: string) => screen.getByText(label).previousElementSibling?.textContent;
    expect(figure('Classes')).toBe('3');
    expect(figure('Matières')).toBe('2');
    expect(figure('/ semaine')).toBe('12,5h');
  });
});
