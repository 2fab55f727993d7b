import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { QrDisplayCard } from './QrDisplayCard';
import type { QrDisplayState } from './presence.types';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', async () => {
  const real = await vi.importActual<typeof import('@/shared/toast')>('@/shared/toast');
  return { ...real, toast: toasts };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
  localStorage.clear();
});

const base: QrDisplayState = { qrEnabled: true, deviceRecognized: true, status: 'none', pairingCode: null, qr: null, deviceLabel: null };
const shown: QrDisplayState = { ...base, status: 'active', qr: { payload: 'NBQ1.1.59000000.3.abcdefghijklmnop', timeStepSeconds: 30 }, deviceLabel: 'Tablette accueil' };

function open(hideRequestButton = false) {
  renderScreen(<QrDisplayCard schoolId="s1" hideRequestButton={hideRequestButton} />, { session: { roles: ['ROLE_DIRECTOR'] } });
}

describe('QrDisplayCard', () => {
  it.each([
    ['the code is not required, even on an authorised screen', { ...shown, qrEnabled: false }, 'QR non activé'],
    ['the device cannot be recognised', { ...shown, deviceRecognized: false }, 'Appareil non identifiable'],
    ['the request waits', { ...base, status: 'pending', pairingCode: '482913' }, "En attente d'autorisation"],
    ['the screen is unknown', base, 'Appareil non autorisé'],
    ['the screen is authorised under another account', { ...base, status: 'other_account' }, 'Appareil non autorisé'],
    ['an active screen gets no code', { ...shown, qr: null }, 'Appareil non autorisé'],
    ['the screen shows the code', shown, 'QR code de présence'],
  ])('says so when %s', async (_, state, title) => {
    fakeServer({ 'GET /api/schools/s1/qr-display': json(state) });
    open();
    expect(await screen.findByRole('heading', { name: title })).toBeInTheDocument();
  });

  it('names the screen with its device token and draws the payload with its label', async () => {
    const server = fakeServer({ 'GET /api/schools/s1/qr-display': json(shown) });
    open();
    expect(await screen.findByRole('img', { name: 'QR code de présence' })).toBeInTheDocument();
    expect(screen.getByText('Se renouvelle toutes les 30s')).toBeInTheDocument();
    expect(screen.getByText('Appareil autorisé : Tablette accueil')).toBeInTheDocument();
    expect(server.calls('GET /api/schools/s1/qr-display')[0].headers.get('X-Device-Token')).toMatch(/^[0-9a-f]{64}$/);
  });

  it('asks for the authorisation, then shows the pairing code', async () => {
    const server = fakeServer({
      'GET /api/schools/s1/qr-display': [json(base), json({ ...base, status: 'pending', pairingCode: '482913' })],
      'POST /api/schools/s1/qr-display/pairing': json({ message: 'Demande envoyée à la direction', pairingCode: '482913' }),
    });
    open();
    await userEvent.click(await screen.findByRole('button', { name: "Demander l'autorisation pour cet appareil" }));
    expect(await screen.findByTestId('pairing-code')).toHaveTextContent('482913');
    expect(toasts.success).toHaveBeenCalledWith('Demande envoyée à la direction');
    const post = server.calls('POST /api/schools/s1/qr-display/pairing')[0];
    expect(post.headers.get('X-Device-Token')).toMatch(/^[0-9a-f]{64}$/);
    expect(post.headers.get('X-Idempotency-Key')).toBeTruthy();
  });

  it('shows the refusal under "Demande impossible"', async () => {
    fakeServer({
      'GET /api/schools/s1/qr-display': json(base),
      'POST /api/schools/s1/qr-display/pairing': json({ message: 'Cet appareil est déjà autorisé.' }, 409),
    });
    open();
    await userEvent.click(await screen.findByRole('button', { name: "Demander l'autorisation pour cet appareil" }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Demande impossible', { description: 'Cet appareil est déjà autorisé.' }));
  });

  it('hides the request button when asked', async () => {
    fakeServer({ 'GET /api/schools/s1/qr-display': json(base) });
    open(true);
    await screen.findByRole('heading', { name: 'Appareil non autorisé' });
    expect(screen.queryByRole('button')).toBeNull();
  });
});
