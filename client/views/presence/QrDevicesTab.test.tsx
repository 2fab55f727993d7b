import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { QrDevicesTab } from './QrDevicesTab';
import type { QrDisplayDevices } from './presence.types';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', async () => {
  const real = await vi.importActual<typeof import('@/shared/toast')>('@/shared/toast');
  return { ...real, toast: toasts };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const LIST = '/api/schools/s1/session-control/qr-displays';

const devices: QrDisplayDevices = {
  pending: [
    { id: '7', pairingCode: '482913', user: { name: null }, requestedUserAgent: null, requestedAt: '2026-12-01T08:00:00Z', requestedIp: null, requestExpired: true },
  ],
  active: [
    {
      id: '3',
      displayName: 'Tablette accueil',
      displaying: true,
      user: { name: 'Estelle Gbaguidi' },
      approvedAt: '2026-11-20T09:30:00Z',
      approvedBy: 'Mathieu Adjovi',
      lastSeenAt: null,
      lastSeenIp: null,
    },
  ],
  revoked: [],
};

function open() {
  renderScreen(<QrDevicesTab schoolId="s1" />, { session: { roles: ['ROLE_DIRECTOR'] } });
}

describe('QrDevicesTab', () => {
  it('shows requests and screens with their fallbacks, and no log while nothing was withdrawn', async () => {
    fakeServer({ [`GET ${LIST}`]: json(devices), 'GET /api/schools/s1/qr-display': json({}) });
    open();
    const request = await screen.findByTestId('pending-device');
    expect(within(request).getByText('Demande périmée')).toBeInTheDocument();
    expect(within(request).getByText('Compte inconnu')).toBeInTheDocument();
    expect(within(request).getByText('Navigateur inconnu')).toBeInTheDocument();
    expect(within(request).getByText('Demandé le 01/12/2026 09:00')).toBeInTheDocument();
    const active = screen.getByTestId('active-device');
    expect(within(active).getByText('Affiche en ce moment')).toBeInTheDocument();
    expect(within(active).getByText('Autorisé le 20/11/2026 10:30 par Mathieu Adjovi')).toBeInTheDocument();
    expect(within(active).getByText('Dernier affichage : —')).toBeInTheDocument();
    expect(screen.queryByText('Habilitations retirées')).toBeNull();
  });

  it('authorises a request under the typed name, then fetches the list again without it', async () => {
    const after: QrDisplayDevices = { pending: [], active: [], revoked: [] };
    const server = fakeServer({
      [`GET ${LIST}`]: [json(devices), json(after)],
      [`POST ${LIST}/7/approve`]: json({ message: 'Appareil autorisé' }),
      'GET /api/schools/s1/qr-display': json({}),
    });
    open();
    const request = await screen.findByTestId('pending-device');
    await userEvent.type(within(request).getByLabelText("Nom de l'appareil"), 'Écran du hall');
    await userEvent.click(within(request).getByRole('button', { name: 'Autoriser' }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Appareil autorisé'));
    expect(JSON.parse(server.calls(`POST ${LIST}/7/approve`)[0].body!)).toEqual({ deviceLabel: 'Écran du hall' });
    expect(await screen.findByText('Aucune demande en attente.')).toBeInTheDocument();
    expect(screen.getByText("Aucun appareil autorisé : le QR ne s'affiche donc nulle part.")).toBeInTheDocument();
  });

  it('shows the refusal of a withdrawal under "Retrait impossible"', async () => {
    fakeServer({
      [`GET ${LIST}`]: json(devices),
      [`POST ${LIST}/3/revoke`]: json({ message: 'Cette habilitation a déjà été retirée.' }, 409),
    });
    open();
    await userEvent.click(within(await screen.findByTestId('active-device')).getByRole('button', { name: 'Retirer' }));
    await waitFor(() =>
      expect(toasts.error).toHaveBeenCalledWith('Retrait impossible', { description: 'Cette habilitation a déjà été retirée.' }),
    );
  });
});
