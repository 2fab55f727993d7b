import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderApp, signInAs } from '@/shared/testing/renderScreen';
import { SessionStore } from '@/core/session/SessionStore';
import { routeTable } from '@/core/navigation/routeTable';
import { AppRoutes } from './AppRoutes';
import { screenInBuild } from './views';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

function serverFor(roles: string[]) {
  return fakeServer({
    'GET /api/me/roles': json({ roles }),
    'GET /api/notifications': json({ items: [], unreadCount: 2 }),
    'GET /api/dashboard/teacher': json({ hasAccess: true, availableSchools: [] }),
    'GET /api/dashboard/director': json({ hasAccess: false, message: 'Pas ici' }),
    'GET /api/academic-years': json({ items: [] }),
    'GET /api/teacher/summer-courses': json({ hasSummerCourses: false, period: null, membership: null, timetable: [] }),
  });
}

const path = () => screen.getByTestId('current-path').textContent;

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => {
  vi.unstubAllGlobals();
  SessionStore.setUser(null);
});

describe('workspace guards', () => {
  it.each([
    [['ROLE_CASHIER'], '/classes', '/caisse/scolarites'],
    [['ROLE_DIRECTOR'], '/caisse/scolarites', '/dashboard'],
    [['ROLE_TEACHER'], '/dashboard', '/enseignant/dashboard'],
    [['ROLE_DIRECTOR'], '/enseignant/classes', '/dashboard'],
    [['ROLE_TEACHER', 'ROLE_DIRECTOR'], '/enseignant/classes', '/enseignant/classes'],
    [['ROLE_TEACHER', 'ROLE_DIRECTOR'], '/parents', '/parents'],
  ])('%j opening %s ends on %s', async (roles, from, to) => {
    serverFor(roles);
    signInAs({ roles, firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj' });
    renderApp(<AppRoutes />, from);
    await waitFor(() => expect(path()).toBe(to));
  });

  it.each([[['ROLE_PREFECT']], [['ROLE_SUPERVISOR']]])('%j lands on a screen this build holds, never an empty one', async (roles) => {
    serverFor(roles);
    signInAs({ roles, firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj' });
    renderApp(<AppRoutes />, '/');
    await waitFor(() => expect(path()).not.toBe('/'));
    // Session follow-up staff land on the session monitoring screen once it is built, on the dashboard until then.
    const landing = path();
    expect(['/suivi-seances', '/dashboard']).toContain(landing);
    const title = landing === '/dashboard' ? 'Tableau de bord' : 'Suivi des séances';
    await waitFor(() => expect(screen.getByTestId('topbar-title')).toHaveTextContent(title));
    await waitFor(() => expect(screen.getByRole('main').textContent?.trim()).not.toBe(''));
    expect(screen.queryByTestId('empty-view')).toBeNull();
  });

  it('sends a guest to the sign-in screen', async () => {
    serverFor([]);
    SessionStore.setUser(null);
    renderApp(<AppRoutes />, '/dashboard');
    await waitFor(() => expect(path()).toBe('/'));
  });
});

describe('direction frame', () => {
  it('shows a secretary the restricted screen on the contracts, leading back to the dashboard', async () => {
    serverFor(['ROLE_SECRETARY']);
    signInAs({ roles: ['ROLE_SECRETARY'], firstname: 'Awa', lastname: 'Dossou', email: 'awa@ecole.bj' });
    renderApp(<AppRoutes />, '/enseignants/contrats');
    expect(await screen.findByText('Écran réservé')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Retour au tableau de bord' })).toHaveAttribute('href', '/dashboard');
    expect(screen.getByTestId('topbar-title')).toHaveTextContent('Accès restreint');
    expect(document.title).toBe('Accès restreint - Norbela');
    expect(screen.getByTestId('sidebar-user-name')).toHaveTextContent('Awa Dossou');
    expect(screen.getByText('Espace Responsable')).toBeInTheDocument();
  });

  it('holds a screen for every address of every workspace: none leads to an empty frame', () => {
    expect(routeTable.filter((entry) => !screenInBuild(entry.path)).map((entry) => entry.path)).toEqual([]);
  });

  it('draws a summer screen in the teacher frame with its title', async () => {
    serverFor(['ROLE_TEACHER']);
    signInAs({ roles: ['ROLE_TEACHER'], email: 't@ecole.bj' });
    renderApp(<AppRoutes />, '/enseignant/vacances/exercices');
    expect(await screen.findByText('Aucun cours de vacances ne vous est attribue pour le moment.')).toBeInTheDocument();
    expect(screen.queryByTestId('empty-view')).toBeNull();
    expect(screen.getByTestId('topbar-title')).toHaveTextContent('Exercices (Vacances)');
    expect(screen.getByText('Cours de vacances')).toBeInTheDocument();
    expect(await screen.findByRole('link', { name: 'Notifications (2 non lues)' })).toHaveAttribute('href', '/enseignant/notifications');
  });

  it.each([
    // [roles, unknown address, way home]
    [['ROLE_DIRECTOR'], '/n-existe-pas', '/dashboard'],
    [['ROLE_CASHIER'], '/caisse/n-existe-pas', '/caisse/scolarites'],
    [['ROLE_TEACHER'], '/enseignant/classes/n-existe-pas', '/enseignant/dashboard'],
  ])('%j at the unknown address %s is told in French and led home to %s', async (roles, address, home) => {
    serverFor(roles);
    signInAs({ roles });
    const { container } = renderApp(<AppRoutes />, address);
    expect(await screen.findByRole('heading', { name: 'Page introuvable' })).toBeInTheDocument();
    expect(within(screen.getByRole('main')).getByText(address)).toBeInTheDocument();
    expect(document.title).toBe('Page introuvable - Norbela');
    expect(container.querySelector('aside')).toBeNull();
    await userEvent.click(screen.getByRole('link', { name: "Retour à l'accueil" }));
    await waitFor(() => expect(path()).toBe(home));
  });

  it('leads a guest at an unknown address to the sign-in screen', async () => {
    serverFor([]);
    SessionStore.setUser(null);
    renderApp(<AppRoutes />, '/n-existe-pas');
    await userEvent.click(await screen.findByRole('link', { name: 'Aller à la connexion' }));
    await waitFor(() => expect(path()).toBe('/'));
    expect(await screen.findByRole('button', { name: 'Se connecter' })).toBeInTheDocument();
  });
});

describe('teacher frame', () => {
  it('names teacher screens with the teacher suffix and offers the direction mode to dual roles', async () => {
    serverFor(['ROLE_TEACHER', 'ROLE_DIRECTOR']);
    signInAs({ roles: ['ROLE_TEACHER', 'ROLE_DIRECTOR'] });
    renderApp(<AppRoutes />, '/enseignant/punitions');
    expect(await screen.findByRole('combobox', { name: 'Classe' })).toBeInTheDocument();
    expect(document.title).toBe('Punitions - Enseignant - Norbela');
    expect(screen.getByRole('link', { name: 'Passer en mode Responsable' })).toHaveAttribute('href', '/dashboard');
    expect(screen.getByText('Connecté')).toBeInTheDocument();
  });
});
