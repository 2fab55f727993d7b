import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { RegistrationSettingsTab } from './RegistrationSettingsTab';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', async () => {
  const real = await vi.importActual<typeof import('@/shared/toast')>('@/shared/toast');
  return { ...real, toast: toasts, toastError: (e: unknown, f: string) => toasts.error((e as Error)?.message || f) };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const birth = { id: 'd1', name: 'Acte de naissance', description: null, isRequired: true };

describe('required documents of the registration settings', () => {
  it('refuses a blank name, then sends the trimmed name and shows the list read again', async () => {
    const server = fakeServer({
      'GET /api/schools/s1/registration-settings': json({ exists: false, settings: null }),
      'GET /api/schools/s1/required-documents': [json({ items: [] }), json({ items: [birth] })],
      'POST /api/schools/s1/required-documents': json({ document: birth }, 201),
    });
    renderScreen(<RegistrationSettingsTab schoolId="s1" yearId="y1" school={{ id: 's1', name: 'Lauriers' } as never} />, { session: { roles: ['ROLE_DIRECTOR'] } });
    const user = userEvent.setup();

    await user.click(await screen.findByRole('button', { name: /Ajouter un document/ }));
    const dialog = await screen.findByRole('dialog');
    await user.type(within(dialog).getByLabelText(/Nom du document/), '   ');
    await user.click(within(dialog).getByRole('button', { name: 'Ajouter' }));
    expect(await within(dialog).findByText('Le nom est requis')).toBeInTheDocument();
    expect(server.calls('POST /api/schools/s1/required-documents')).toHaveLength(0);

    await user.type(within(dialog).getByLabelText(/Nom du document/), ' Acte de naissance ');
    await user.click(within(dialog).getByRole('button', { name: 'Ajouter' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const [sent] = server.calls('POST /api/schools/s1/required-documents');
    expect(JSON.parse(sent.body!)).toEqual({ yearId: 'y1', name: 'Acte de naissance', description: null, isRequired: true });
    expect(await screen.findByText('Acte de naissance')).toBeInTheDocument();
    expect(toasts.success).toHaveBeenCalledWith('Document ajoute avec succes');
  });

  it('turning online registration off turns the pre-registration off, and the update sends the period kept, an empty end as null', async () => {
    const settings = { id: 'r1', onlineRegistrationEnabled: true, preRegistrationRequired: true, accountingEnabled: false, registrationStartAt: '2026-09-01T08:00:00', registrationEndAt: null };
    const server = fakeServer({
      'GET /api/schools/s1/registration-settings': json({ exists: true, settings }),
      'GET /api/schools/s1/required-documents': json({ items: [] }),
      'PATCH /api/registration-settings/r1': json({ settings }),
    });
    renderScreen(<RegistrationSettingsTab schoolId="s1" yearId="y1" school={{ id: 's1', name: 'Lauriers' } as never} />, { session: { roles: ['ROLE_DIRECTOR'] } });
    const user = userEvent.setup();

    expect(await screen.findByLabelText('Date de debut')).toHaveValue('2026-09-01T08:00');
    await user.click(screen.getByRole('switch', { name: /Activer l'inscription en ligne/ }));
    expect(screen.getByRole('switch', { name: /Preinscription obligatoire/ })).not.toBeChecked();
    expect(screen.queryByLabelText('Date de debut')).not.toBeInTheDocument();
    await user.click(screen.getByRole('switch', { name: /Activer le suivi comptable/ }));
    await user.click(screen.getByRole('button', { name: 'Mettre a jour' }));

    await waitFor(() => expect(server.calls('PATCH /api/registration-settings/r1')).toHaveLength(1));
    const [sent] = server.calls('PATCH /api/registration-settings/r1');
    expect(JSON.parse(sent.body!)).toEqual({ onlineRegistrationEnabled: false, preRegistrationRequired: false, accountingEnabled: true, registrationStartAt: '2026-09-01T08:00', registrationEndAt: null });
    expect(toasts.success).toHaveBeenCalledWith('Parametres mis a jour avec succes');
  });
});
