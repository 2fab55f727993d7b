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
});
