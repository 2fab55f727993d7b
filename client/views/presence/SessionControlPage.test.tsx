import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recorded } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { selectedSchoolStore } from '@/core/context';
import { SessionControlPage } from './SessionControlPage';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

beforeEach(() => {
  localStorage.clear();
  selectedSchoolStore.reload();
});
afterEach(() => vi.unstubAllGlobals());

function dashboard(roles: string[]) {
  return recorded('dashboard-director', {
    hasAccess: true,
    school: { id: '1', name: 'Complexe Scolaire Les Lauriers' },
    availableSchools: [{ id: '1', name: 'Complexe Scolaire Les Lauriers', roleLabels: ['Rôle'] }],
    membership: { id: 'm1', roles, roleLabels: ['Rôle'] },
  });
}

function open(path: string, roles = ['ROLE_DIRECTOR']) {
  const server = fakeServer({
    'GET /api/dashboard/director': json(dashboard(roles)),
    'GET /api/schools/1/session-control-settings': json({
      geoDetectionEnabled: false, geoRadiusMeters: 250, latitude: null, longitude: null, qrEnabled: false, qrRequiredAtClose: false, hasQrSecret: false,
    }),
    'GET /api/schools/1/qr-display': json({ qrEnabled: false, deviceRecognized: true, status: 'none', pairingCode: null, qr: null, deviceLabel: null }),
    'GET /api/schools/1/session-control/qr-displays': json({ pending: [], active: [], revoked: [] }),
    'GET /api/schools/1/session-control/flagged-sessions': json({ items: [] }),
  });
  renderScreen(<SessionControlPage />, { path, route: '/controle-presence', session: { roles } });
  return server;
}

describe('SessionControlPage', () => {
  it.each([
    ['/controle-presence', 'Réglages', 'Détection de position'],
    ['/controle-presence?tab=inconnu', 'Réglages', 'Détection de position'],
    ['/controle-presence?tab=qr', 'QR en direct', 'QR non activé'],
    ['/controle-presence?tab=devices', 'Appareils autorisés', 'Aucune demande en attente.'],
    ['/controle-presence?tab=flagged', 'Séances signalées', 'Aucune séance signalée. 🎉'],
  ])('opens %s on the tab "%s"', async (path, tab, content) => {
    open(path);
    expect(await screen.findByText(content)).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: tab })).toHaveAttribute('data-state', 'active');
  });

  it('switches tab from the tab bar', async () => {
    open('/controle-presence');
    await userEvent.click(await screen.findByRole('tab', { name: 'Séances signalées' }));
    expect(await screen.findByText('Aucune séance signalée. 🎉')).toBeInTheDocument();
  });

  it('refuses a member who is not of the direction', async () => {
    const server = open('/controle-presence', ['ROLE_SECRETARY']);
    expect(await screen.findByText("Vous n'avez pas accès à la configuration de cette école.")).toBeInTheDocument();
    expect(screen.queryByRole('tab')).toBeNull();
    expect(server.calls('GET /api/schools/1/session-control-settings')).toHaveLength(0);
  });
});
