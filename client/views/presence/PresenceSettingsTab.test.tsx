import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { PresenceSettingsTab } from './PresenceSettingsTab';
import type { SessionControlSettings } from './presence.types';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', async () => {
  const real = await vi.importActual<typeof import('@/shared/toast')>('@/shared/toast');
  return { ...real, toast: toasts };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

const stored: SessionControlSettings = {
  geoDetectionEnabled: true,
  geoRadiusMeters: 300,
  latitude: 6.503821,
  longitude: 2.623456,
  qrEnabled: true,
  qrRequiredAtClose: false,
  hasQrSecret: true,
};

const PATH = '/api/schools/s1/session-control-settings';

function open() {
  renderScreen(<PresenceSettingsTab schoolId="s1" />, { session: { roles: ['ROLE_DIRECTOR'] } });
}

describe('PresenceSettingsTab', () => {
  it('sends 250 for an emptied radius and null for an emptied coordinate', async () => {
    const server = fakeServer({ [`GET ${PATH}`]: json(stored), [`PATCH ${PATH}`]: json({ ...stored, message: 'Paramètres enregistrés' }) });
    open();
    await userEvent.clear(await screen.findByLabelText('Rayon autorisé (mètres)'));
    await userEvent.clear(screen.getByLabelText('Longitude'));
    expect(screen.getByText(/La détection est activée mais l'établissement n'est pas géolocalisé/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Paramètres enregistrés'));
    expect(JSON.parse(server.calls(`PATCH ${PATH}`)[0].body!)).toEqual({
      geoDetectionEnabled: true,
      geoRadiusMeters: 250,
      latitude: 6.503821,
      longitude: null,
      qrEnabled: true,
      qrRequiredAtClose: false,
    });
  });

  it('renews the secret only once confirmed, saving the whole form with it', async () => {
    const server = fakeServer({ [`GET ${PATH}`]: json(stored), [`PATCH ${PATH}`]: json(stored) });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    open();
    await userEvent.click(await screen.findByRole('switch', { name: 'Exiger aussi le QR à la clôture' }));
    await userEvent.click(screen.getByRole('button', { name: 'Régénérer' }));
    expect(confirm).toHaveBeenCalledWith("Régénérer le secret ? L'ancien QR affiché ne sera plus valide.");
    expect(server.calls(`PATCH ${PATH}`)).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Régénérer' }));
    await waitFor(() => expect(server.calls(`PATCH ${PATH}`)).toHaveLength(1));
    const body = JSON.parse(server.calls(`PATCH ${PATH}`)[0].body!);
    expect(body).toMatchObject({ regenerateQrSecret: true, qrRequiredAtClose: true, geoRadiusMeters: 300 });
  });

  it('disables the close switch while the code is not required, and hides the secret', async () => {
    fakeServer({ [`GET ${PATH}`]: json({ ...stored, qrEnabled: false }) });
    open();
    expect(await screen.findByRole('switch', { name: 'Exiger aussi le QR à la clôture' })).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Régénérer' })).toBeNull();
  });

  it('writes the position read with six decimals, or says why it cannot', async () => {
    fakeServer({ [`GET ${PATH}`]: json({ ...stored, latitude: null, longitude: null }) });
    const getCurrentPosition = vi.fn((ok: PositionCallback, _fail: PositionErrorCallback, options: PositionOptions) => {
      expect(options).toMatchObject({ enableHighAccuracy: true, timeout: 10_000 });
      ok({ coords: { latitude: 6.4969123456, longitude: 2.6288 } } as GeolocationPosition);
    });
    vi.stubGlobal('navigator', { ...navigator, geolocation: { getCurrentPosition } });
    open();
    await userEvent.click(await screen.findByRole('button', { name: 'Ma position' }));
    expect(screen.getByLabelText('Latitude')).toHaveValue('6.496912');
    expect(screen.getByLabelText('Longitude')).toHaveValue('2.628800');
    expect(toasts.success).toHaveBeenCalledWith("Position de l'établissement renseignée");

    getCurrentPosition.mockImplementationOnce((_ok, fail) => fail({ code: 3 } as GeolocationPositionError));
    await userEvent.click(screen.getByRole('button', { name: 'Ma position' }));
    expect(toasts.error).toHaveBeenCalledWith("Impossible d'obtenir la position");

    vi.stubGlobal('navigator', { ...navigator, geolocation: undefined });
    await userEvent.click(screen.getByRole('button', { name: 'Ma position' }));
    expect(toasts.error).toHaveBeenCalledWith("La géolocalisation n'est pas disponible sur cet appareil");
  });

  it('keeps the form as typed when the save is refused', async () => {
    fakeServer({
      [`GET ${PATH}`]: json(stored),
      [`PATCH ${PATH}`]: json({ message: 'Le rayon autorisé doit être compris entre 20 et 5000 mètres.' }, 422),
    });
    open();
    const radius = await screen.findByLabelText('Rayon autorisé (mètres)');
    await userEvent.clear(radius);
    await userEvent.type(radius, '9999');
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Le rayon autorisé doit être compris entre 20 et 5000 mètres.'));
    expect(radius).toHaveValue(9999);
  });
});
