import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recordedReply } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { selectedSchoolStore } from '@/core/context/selectedSchool.store';
import { TeachersPage } from './TeachersPage';
import { TeacherAsyncSelect } from './TeacherAsyncSelect';

const dashboard = {
  hasAccess: true,
  school: { id: '1', name: 'Complexe Scolaire Les Lauriers' },
  availableSchools: [{ id: '1', name: 'Complexe Scolaire Les Lauriers' }],
  membership: { id: 'm0', roles: ['ROLE_PRINCIPAL'], roleLabels: [] },
};
const years = { items: [{ id: 'y2', label: '2026-2027', startYear: 2026, endYear: 2027, inProgress: true }] };
const teacher = {
  id: 'm1',
  firstname: 'Awa',
  lastname: 'Dossou',
  fullname: 'Awa Dossou',
  email: 'awa@ecole.bj',
  phone: '2290197000000',
  npi: '1234567890',
  ifu: null,
  ifuIsCommercial: null,
  courses: [{ id: 'c1', name: 'Mathématiques' }],
  createdAt: '2026-09-15T10:00:00',
};

beforeEach(() => {
  localStorage.clear();
  selectedSchoolStore.reload();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('TeachersPage', () => {
  it('lists the teachers and adds an existing user found by NPI', async () => {
    const server = fakeServer({
      'GET /api/dashboard/director': recordedReply('dashboard-director', dashboard),
      'GET /api/academic-years': recordedReply('academic-years', years),
      'GET /api/schools/1/teachers': recordedReply('teachers', { items: [teacher], total: 1, year: { label: '2026-2027' } }),
      'GET /api/users/search': [
        json({ found: false }),
        json({ found: true, user: { firstname: 'Koffi', lastname: 'Agbo', email: 'koffi@ecole.bj', phone: '2290166000000', npi: '1000000099', teacherProfile: { educationLevel: 'master', diploma: 'Master', subjects: 'SVT', yearsOfExperience: 4 } } }),
      ],
      'POST /api/schools/1/register-teacher': recordedReply('register-teacher', { isNewUser: false, teacher: { firstname: 'Koffi', lastname: 'Agbo', fullname: 'Koffi Agbo' } }),
    });
    const user = userEvent.setup();
    renderScreen(<TeachersPage />, { path: '/enseignants' });

    expect(await screen.findByText('Awa Dossou')).toBeInTheDocument();
    expect(screen.getByText('Année 2026-2027 - 1 enseignant(s)')).toBeInTheDocument();
    expect(screen.getByText('15/09/2026')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Ajouter un enseignant' }));
    await user.click(screen.getByRole('button', { name: /Enseignant déjà inscrit sur Norbela/ }));
    const field = screen.getByLabelText("NPI ou Email de l'enseignant");
    const search = screen.getByRole('button', { name: 'Rechercher' });
    await user.type(field, '123456789');
    expect(search).toBeDisabled();
    await user.type(field, '0{Enter}');
    expect(await screen.findByText('Aucun utilisateur trouvé avec cet identifiant.')).toBeInTheDocument();
    await user.clear(field);
    expect(screen.queryByText('Aucun utilisateur trouvé avec cet identifiant.')).toBeNull();
    await user.type(field, '1000000099');
    await user.click(search);
    const card = await screen.findByTestId('found-user');
    expect(within(card).getByText('NPI : 1000000099')).toBeInTheDocument();
    expect(server.calls('GET /api/users/search')[1].url).toContain('identifier=1000000099');

    await user.click(screen.getByRole('button', { name: "Ajouter à l'établissement" }));
    await waitFor(() => expect(server.calls('POST /api/schools/1/register-teacher')).toHaveLength(1));
    expect(JSON.parse(server.calls('POST /api/schools/1/register-teacher')[0].body!)).toEqual({
      firstname: 'Koffi',
      lastname: 'Agbo',
      email: 'koffi@ecole.bj',
      phone: '0166000000',
      npi: '1000000099',
      educationLevel: 'master',
      diploma: 'Master',
      subjects: 'SVT',
      yearsOfExperience: 4,
    });
    await waitFor(() => expect(screen.queryByTestId('found-user')).toBeNull());
  });

  it('a principal edits the identity without the IFU', async () => {
    const server = fakeServer({
      'GET /api/dashboard/director': recordedReply('dashboard-director', dashboard),
      'GET /api/academic-years': recordedReply('academic-years', years),
      'GET /api/schools/1/teachers': recordedReply('teachers', { items: [teacher], total: 1, year: { label: '2026-2027' } }),
      'PUT /api/teachers/m1': recordedReply('teacher-update', { teacher: { ...teacher, firstname: 'Awah', fullname: 'Awah Dossou' } }),
    });
    const user = userEvent.setup();
    renderScreen(<TeachersPage />, { path: '/enseignants' });
    await user.click(await screen.findByRole('button', { name: 'Modifier' }));
    expect(screen.getByLabelText('IFU')).toBeDisabled();
    expect(screen.getByText("Seul un fondateur ou un directeur peut modifier l'IFU.")).toBeInTheDocument();
    const save = screen.getByRole('button', { name: 'Enregistrer' });
    expect(save).toBeDisabled();
    await user.clear(screen.getByLabelText(/^Prénom/));
    await user.type(screen.getByLabelText(/^Prénom/), 'Awah');
    await user.click(save);
    await waitFor(() => expect(server.calls('PUT /api/teachers/m1')).toHaveLength(1));
    expect(JSON.parse(server.calls('PUT /api/teachers/m1')[0].body!)).toEqual({ firstname: 'Awah', lastname: 'Dossou', email: 'awa@ecole.bj', phone: '2290197000000' });
  });
});

describe('TeacherAsyncSelect', () => {
  it('searches once, 300 ms after the last keystroke, and hands back the chosen teacher', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const server = fakeServer({ 'GET /api/schools/1/teachers': recordedReply('teachers', { items: [teacher] }) });
    const onChange = vi.fn();
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    renderScreen(<TeacherAsyncSelect schoolId="1" value="" onChange={onChange} />);
    await user.click(screen.getByRole('combobox'));
    expect(screen.getByText('Tapez pour rechercher un enseignant')).toBeInTheDocument();
    await user.type(screen.getByPlaceholderText('Tapez pour rechercher...'), 'awa');
    expect(server.calls('GET /api/schools/1/teachers')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(300);
    await user.click(await screen.findByText('Awa Dossou'));
    expect(server.calls('GET /api/schools/1/teachers')).toHaveLength(1);
    expect(server.calls('GET /api/schools/1/teachers')[0].url).toContain('search=awa');
    expect(onChange).toHaveBeenCalledWith('m1', expect.objectContaining({ fullname: 'Awa Dossou' }));
    expect(screen.queryByPlaceholderText('Tapez pour rechercher...')).toBeNull();
  });
});
