import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router';
import { clear as clearDb, createStore } from 'idb-keyval';
import { fakeServer, json, makeToken, setOnline } from '@/test/fakeServer';
import { SessionStore } from '@/core/session';
import { LoginPage } from './LoginPage';
import { ResetPasswordPage } from './ResetPasswordPage';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts }));

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/" element={<LoginPage />} />
        <Route path="/reset-password/:token" element={<ResetPasswordPage />} />
        <Route path="/reset-password" element={<ResetPasswordPage />} />
        <Route path="*" element={<p>Arrivé sur {path}</p>} />
        <Route path="/caisse/scolarites" element={<p>Espace caisse</p>} />
        <Route path="/dashboard" element={<p>Tableau de bord</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

beforeEach(async () => {
  localStorage.clear();
  sessionStorage.clear();
  await clearDb(createStore('keyval-store', 'keyval'));
  SessionStore.init();
  setOnline(true);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

describe('LoginPage', () => {
  it('signs in, says so and opens the workspace of the roles', async () => {
    fakeServer({ 'POST /api/login': json({ token: makeToken({ roles: ['ROLE_CASHIER'] }), refresh_token: 'r', user: { email: 'caissier@lauriers.test' } }) });
    renderAt('/');
    expect(screen.getByRole('checkbox', { name: 'Se souvenir de moi' })).toBeChecked();
    await userEvent.type(screen.getByLabelText('E-mail ou NPI'), 'caissier@lauriers.test');
    await userEvent.type(screen.getByLabelText('Mot de passe'), 'Norbela-demo-2026');
    await userEvent.click(screen.getByRole('button', { name: 'Se connecter' }));
    expect(await screen.findByText('Espace caisse')).toBeInTheDocument();
    expect(toasts.success).toHaveBeenCalledWith('Connexion réussie');
    expect(localStorage.getItem('auth_storage')).toBe('local');
  });

  it.each([
    ['a refused password', json({ message: 'Identifiants incorrects.' }, 401)],
    ['a server fault', json({ message: 'Panne' }, 500)],
    ['no network', new TypeError('Failed to fetch')],
  ])('shows only "Identifiants incorrects" for %s', async (_name, reply) => {
    fakeServer({ 'POST /api/login': reply });
    renderAt('/');
    await userEvent.type(screen.getByLabelText('E-mail ou NPI'), '1000000010');
    await userEvent.type(screen.getByLabelText('Mot de passe'), 'secret-1');
    await userEvent.click(screen.getByRole('button', { name: 'Se connecter' }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Identifiants incorrects'));
    expect(screen.getByRole('heading', { name: 'Bienvenue' })).toBeInTheDocument();
    expect(SessionStore.getState().status).toBe('Guest');
  });

  it('sends a signed-in user straight to his workspace', async () => {
    SessionStore.setUser({ token: 't', roles: ['ROLE_DIRECTOR'] }, true);
    renderAt('/');
    expect(await screen.findByText('Tableau de bord')).toBeInTheDocument();
  });
});

describe('ResetPasswordPage', () => {
  it('refuses an address without a token and sends nothing', async () => {
    const server = fakeServer({});
    renderAt('/reset-password');
    await userEvent.type(screen.getByLabelText('Nouveau mot de passe'), 'nouveau-secret');
    await userEvent.type(screen.getByLabelText('Confirmer le mot de passe'), 'nouveau-secret');
    await userEvent.click(screen.getByRole('button', { name: 'Réinitialiser et se connecter' }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Lien de réinitialisation invalide'));
    expect(server.seen).toHaveLength(0);
  });

  it('signs in, remembered, from the reset answer', async () => {
    fakeServer({ 'POST /api/password/reset': json({ token: makeToken({ roles: ['ROLE_DIRECTOR'], email: 'd@x.test' }), refresh_token: 'r' }) });
    renderAt('/reset-password/abc');
    await userEvent.type(screen.getByLabelText('Nouveau mot de passe'), 'nouveau-secret');
    await userEvent.type(screen.getByLabelText('Confirmer le mot de passe'), 'nouveau-secret');
    await userEvent.click(screen.getByRole('button', { name: 'Réinitialiser et se connecter' }));
    expect(await screen.findByText('Tableau de bord')).toBeInTheDocument();
    expect(toasts.success).toHaveBeenCalledWith('Mot de passe modifié. Vous êtes connecté.');
    expect(localStorage.getItem('auth_storage')).toBe('local');
  });
});
