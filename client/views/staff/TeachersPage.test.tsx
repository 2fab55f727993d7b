import '@/shared/list/jsdomStubs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recordedReply } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { selectedSchoolStore } from '@/core/context/selectedSchool.store';
import { schoolTimeZone } from '@/shared/format';
import { TeachersPage } from './TeachersPage';
import { TeacherAsyncSelect } from './TeacherAsyncSelect';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));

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
  vi.clearAllMocks();
});

describe('TeachersPage', () => {
  it('lists the teachers and adds an existing user found by NPI', async () => {
    const server = fakeServer({
      'GET /api/dashboard/director': recordedReply('dashboard-director', dashboard),
      'GET /api/academic-years': recordedReply('academic-years', years),
      'GET /api/schools/1/teachers': recordedReply('teachers', { items: [teacher], total: 1, year: { label: '2026-2027' } }),
      'GET /api/users/search': [
        json({ found: false }),
        json({ found: true, user: { firstname: 'Koffi', lastname: 'Agbo', email: 'k***@e***.bj', phone: null, npi: '1000000099', teacherProfile: { educationLevel: 'master', diploma: 'Master', subjects: 'SVT, Chant', yearsOfExperience: 4 } } }),
      ],
      'POST /api/schools/1/register-teacher': recordedReply('register-teacher', { isNewUser: false, unknownSubjects: ['Chant'], teacher: { firstname: 'Koffi', lastname: 'Agbo', fullname: 'Koffi Agbo' } }),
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
    expect(within(card).getByText('k***@e***.bj')).toBeInTheDocument();
    expect(server.calls('GET /api/users/search')[1].url).toContain('identifier=1000000099');

    await user.click(screen.getByRole('button', { name: "Ajouter à l'établissement" }));
    await waitFor(() => expect(server.calls('POST /api/schools/1/register-teacher')).toHaveLength(1));
    // The masked e-mail is never sent: the account is named by the NPI searched with.
    expect(JSON.parse(server.calls('POST /api/schools/1/register-teacher')[0].body!)).toEqual({
      firstname: 'Koffi',
      lastname: 'Agbo',
      phone: '',
      npi: '1000000099',
      educationLevel: 'master',
      diploma: 'Master',
      subjects: 'SVT, Chant',
      yearsOfExperience: 4,
    });
    await waitFor(() => expect(screen.queryByTestId('found-user')).toBeNull());
    expect(toasts.success).toHaveBeenCalledWith("Enseignant ajouté à l'établissement.");
    expect(toasts.warning).toHaveBeenCalledWith(expect.stringContaining('Matière absente du catalogue : Chant.'));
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

describe('TeachersPage, an account whose e-mail only its owner may change', () => {
  const refusal = "L'adresse e-mail de ce compte ne peut être modifiée que par son titulaire, depuis son profil : le compte est déjà activé ou utilisé ailleurs sur Norbela.";
  it('shows the e-mail field locked with the reason', async () => {
    fakeServer({
      'GET /api/dashboard/director': json(dashboard),
      'GET /api/academic-years': json(years),
      'GET /api/schools/1/teachers': json({ items: [{ ...teacher, emailEditable: false }], total: 1 }),
    });
    const user = userEvent.setup();
    renderScreen(<TeachersPage />, { path: '/enseignants' });
    await user.click(await screen.findByRole('button', { name: 'Modifier' }));
    expect(screen.getByLabelText(/^Email/)).toBeDisabled();
    expect(screen.getByText(/^Seul le titulaire du compte peut modifier cette adresse/)).toBeInTheDocument();
  }, 20_000);

  it('shows the server refusal in the dialog when the list was stale, keeping the typed values', async () => {
    fakeServer({
      'GET /api/dashboard/director': json(dashboard),
      'GET /api/academic-years': json(years),
      'GET /api/schools/1/teachers': json({ items: [{ ...teacher, emailEditable: true }], total: 1 }),
      'PUT /api/teachers/m1': json({ message: refusal }, 403),
    });
    const user = userEvent.setup();
    renderScreen(<TeachersPage />, { path: '/enseignants' });
    await user.click(await screen.findByRole('button', { name: 'Modifier' }));
    const email = screen.getByLabelText(/^Email/);
    await user.clear(email);
    await user.type(email, 'nouvelle@ecole.bj');
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText(refusal)).toBeInTheDocument();
    expect(screen.getByLabelText(/^Email/)).toHaveValue('nouvelle@ecole.bj');
  }, 20_000);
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

describe('contract start of a new teacher', () => {
  const computerZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = computerZone;
    schoolTimeZone.set(null);
  });

  // The computer is set to Los Angeles, where it is still 1 March.
  it.each([
    ['Africa/Porto-Novo', '2026-03-01T23:30:00Z', '2026-03-02'],
    ['Pacific/Kiritimati', '2026-03-01T10:00:00Z', '2026-03-02'],
  ])("defaults to the school's today, not the computer's (%s at %s)", async (timezone, now, today) => {
    process.env.TZ = 'America/Los_Angeles';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(now));
    fakeServer({
      'GET /api/dashboard/director': json({ ...dashboard, school: { ...dashboard.school, timezone } }),
      'GET /api/academic-years': json(years),
      'GET /api/schools/1/teachers': json({ items: [teacher], total: 1, year: { label: '2026-2027' } }),
      'GET /api/users/search': json({ found: true, user: { firstname: 'Koffi', lastname: 'Agbo', email: 'koffi@ecole.bj', phone: '2290166000000', npi: '1000000099' } }),
    });
    const user = userEvent.setup();
    renderScreen(<TeachersPage />, { path: '/enseignants' });
    await user.click(await screen.findByRole('button', { name: 'Ajouter un enseignant' }));
    await user.click(screen.getByRole('button', { name: /Enseignant déjà inscrit sur Norbela/ }));
    await user.type(screen.getByLabelText("NPI ou Email de l'enseignant"), '1000000099{Enter}');
    await screen.findByTestId('found-user');
    await user.click(screen.getByRole('combobox', { name: 'Type de contrat' }));
    await user.click(await screen.findByRole('option', { name: /Vacataire/ }));
    expect(screen.getByLabelText('Date de début du contrat')).toHaveValue(today);
  }, 20_000);
});
