import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json, type SeenRequest } from '@/test/fakeServer';
import { recorded, recordedReply, type Patch, type RecordedBody } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { selectedSchoolStore } from '@/core/context';
import { DashboardPage } from './DashboardPage';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

const schools = [
  { id: '1', name: 'Complexe Scolaire Les Lauriers', roleLabels: ['Directeur'] },
  { id: '2', name: 'Collège Horizon', roleLabels: ['Directeur'] },
];

type Dashboard = Patch<RecordedBody<'dashboard-director'>>;

function dashboard(schoolId: string, extra: Dashboard = {}) {
  const school = schools.find((s) => s.id === schoolId)!;
  return recorded('dashboard-director', {
    hasAccess: true,
    school: { id: school.id, name: school.name, email: 'contact@ecole.bj', phone1: '0121000000', address: 'Porto-Novo' },
    availableSchools: schools,
    user: { firstname: 'Koffi', lastname: 'Agbo' },
    membership: { id: 'm1', roles: ['ROLE_DIRECTOR'], roleLabels: ['Directeur'] },
    academicYear: { id: 'y', label: '2026-2027', startYear: 2026, endYear: 2027, inProgress: true },
    statistics: { totalStaff: 12, teacherCount: 7, pendingRequestsCount: 0 },
    pendingRequests: [],
    onlineServices: { registrationEnabled: false, recruitmentEnabled: false },
    ...extra,
  });
}

const bySchool = (extra: Dashboard = {}) => (req: SeenRequest) =>
  json(dashboard(new URL(req.url).searchParams.get('schoolId') ?? '1', extra));

beforeEach(() => {
  localStorage.clear();
  selectedSchoolStore.reload();
});
afterEach(() => vi.unstubAllGlobals());

describe('DashboardPage', () => {
  it('adopts the served school on first start, then shows the school strip, banner, counters and links', async () => {
    const server = fakeServer({ 'GET /api/dashboard/director': bySchool() });
    renderScreen(<DashboardPage />, { path: '/dashboard' });
    expect(await screen.findByText('Koffi Agbo')).toBeInTheDocument();
    await waitFor(() => expect(localStorage.getItem('norbela_selected_school')).toBe('1'));
    await waitFor(() => expect(server.seen.map((r) => new URL(r.url).search)).toEqual(['', '?schoolId=1']));
    expect(screen.getByText(/Vous avez accès à/)).toHaveTextContent('Vous avez accès à 2 écoles');
    expect(screen.getByText('Année 2026-2027')).toBeInTheDocument();
    expect(screen.getByText('Personnel total').parentElement).toHaveTextContent('12');
    expect(screen.queryByText('Actions requises')).toBeNull();
    expect(screen.getByText('Aucune demande en attente')).toBeInTheDocument();
    expect(screen.getByText('Paiement de la scolarité')).toBeInTheDocument();
    expect(screen.queryByText('Inscription en ligne')).toBeNull();
    expect(screen.queryByText('Recrutement des enseignants')).toBeNull();
    expect(screen.getByText(/\/paiement-scolarite\/1$/)).toBeInTheDocument();
  });

  it('keeps a stored school that is still available', async () => {
    localStorage.setItem('norbela_selected_school', '2');
    selectedSchoolStore.reload();
    const server = fakeServer({ 'GET /api/dashboard/director': bySchool() });
    renderScreen(<DashboardPage />, { path: '/dashboard' });
    expect(await screen.findByText('Année 2026-2027')).toBeInTheDocument();
    expect(server.seen.map((r) => new URL(r.url).search)).toEqual(['?schoolId=2']);
    expect(localStorage.getItem('norbela_selected_school')).toBe('2');
  });

  it('lists pending requests and accepts one, then reloads the dashboard', async () => {
    localStorage.setItem('norbela_selected_school', '1');
    selectedSchoolStore.reload();
    const request = { id: 'r9', user: { firstname: 'Ama', lastname: 'Houngbo', email: 'ama@ecole.bj' }, roles: ['ROLE_SECRETARY'], roleLabels: ['Secrétaire'], message: 'Je rejoins l’équipe', createdAt: new Date(Date.now() - 2 * 3600_000).toISOString() };
    const server = fakeServer({
      'GET /api/dashboard/director': [
        bySchool({ pendingRequests: [request], statistics: { totalStaff: 3, teacherCount: 1, pendingRequestsCount: 1 } }),
        bySchool({ pendingRequests: [], statistics: { totalStaff: 4, teacherCount: 1, pendingRequestsCount: 0 } }),
      ],
      'POST /api/membership-requests/r9/accept': recordedReply('membership-request-accept'),
    });
    renderScreen(<DashboardPage />, { path: '/dashboard' });
    const row = (await screen.findByText('Ama Houngbo')).closest('li')!;
    expect(within(row).getByText('Secrétaire')).toBeInTheDocument();
    expect(within(row).getByText('« Je rejoins l’équipe »')).toBeInTheDocument();
    expect(within(row).getByText('il y a 2 heures')).toBeInTheDocument();
    expect(screen.getByText('Actions requises')).toBeInTheDocument();
    await userEvent.click(within(row).getByRole('button', { name: 'Accepter' }));
    await waitFor(() => expect(server.calls('POST /api/membership-requests/r9/accept')).toHaveLength(1));
    await waitFor(() => expect(server.calls('GET /api/dashboard/director')).toHaveLength(2));
    expect(await screen.findByText('Aucune demande en attente')).toBeInTheDocument();
    expect(screen.queryByText('Ama Houngbo')).toBeNull();
  });

  it.each([
    [json({ hasAccess: false, message: "Vous n'avez pas accès à l'espace de direction." }), 'Accès refusé', "Vous n'avez pas accès à l'espace de direction."],
    [json({ message: 'Panne' }, 500), 'Erreur', 'Impossible de charger le tableau de bord. Veuillez réessayer.'],
  ])('shows the alert for an answer without access or a failure', async (reply, title, text) => {
    fakeServer({ 'GET /api/dashboard/director': reply });
    renderScreen(<DashboardPage />, { path: '/dashboard' });
    expect(await screen.findByText(title)).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it.each([
    ['a director sees the code and the link to its screen', ['ROLE_DIRECTOR'], true, true, true],
    ['a secretary sees the code without the link', ['ROLE_SECRETARY'], true, true, false],
    ['a cashier only sees no code', ['ROLE_CASHIER'], true, false, false],
    ['nobody sees a code the school does not require', ['ROLE_DIRECTOR'], false, false, false],
  ])('presence QR: %s', async (_, roles, qrEnabled, card, link) => {
    fakeServer({
      'GET /api/dashboard/director': bySchool({
        membership: { id: 'm1', roles, roleLabels: ['Rôle'] },
        sessionControl: { qrEnabled, qrRequiredAtClose: false },
      }),
      'GET /api/schools/1/qr-display': json({ qrEnabled, deviceRecognized: true, status: 'none', pairingCode: null, qr: null, deviceLabel: null }),
    });
    renderScreen(<DashboardPage />, { path: '/dashboard' });
    expect(await screen.findByText('Paiement de la scolarité')).toBeInTheDocument();
    if (card) {
      expect(await screen.findByRole('heading', { name: 'Appareil non autorisé' })).toBeInTheDocument();
      expect(screen.getByText('Le QR est exigé au démarrage des cours.')).toBeInTheDocument();
    } else {
      expect(screen.queryByText(/Le QR est exigé/)).toBeNull();
      expect(screen.queryByTestId('qr-display-card')).toBeNull();
    }
    expect(screen.queryByRole('link', { name: "Ouvrir l'écran dédié" }) !== null).toBe(link);
    if (link) expect(screen.getByRole('link', { name: "Ouvrir l'écran dédié" })).toHaveAttribute('href', '/controle-presence?tab=qr');
  });

  it('says when the code is also required at the close', async () => {
    fakeServer({
      'GET /api/dashboard/director': bySchool({ sessionControl: { qrEnabled: true, qrRequiredAtClose: true } }),
      'GET /api/schools/1/qr-display': json({ qrEnabled: true, deviceRecognized: true, status: 'none', pairingCode: null, qr: null, deviceLabel: null }),
    });
    renderScreen(<DashboardPage />, { path: '/dashboard' });
    expect(await screen.findByText('Le QR est exigé au démarrage et à la clôture des cours.')).toBeInTheDocument();
  });
});
