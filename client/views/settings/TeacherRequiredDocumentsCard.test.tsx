import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { TeacherRequiredDocumentsCard } from './TeacherRequiredDocumentsCard';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', async () => {
  const real = await vi.importActual<typeof import('@/shared/toast')>('@/shared/toast');
  return { ...real, toast: toasts };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const cv = { id: 'd1', name: 'CV', description: 'À jour', isRequired: true };

describe('required documents of the teacher candidates', () => {
  it('edits a document from its values, refuses a blank name, and opens a new one empty', async () => {
    const server = fakeServer({
      'GET /api/schools/s1/teacher-required-documents': json({ items: [cv], year: { id: 'y1' } }),
      'PATCH /api/teacher-required-documents/d1': json({ document: cv }),
    });
    renderScreen(<TeacherRequiredDocumentsCard schoolId="s1" />, { session: { roles: ['ROLE_DIRECTOR'] } });
    const user = userEvent.setup();

    await user.click(await screen.findByRole('button', { name: 'Modifier' }));
    let dialog = await screen.findByRole('dialog');
    const name = within(dialog).getByLabelText(/Nom du document/);
    expect(name).toHaveValue('CV');
    expect(within(dialog).getByLabelText(/Description/)).toHaveValue('À jour');
    await user.clear(name);
    await user.type(name, '  ');
    await user.click(within(dialog).getByRole('button', { name: 'Enregistrer' }));
    expect(toasts.error).toHaveBeenCalledWith('Le nom du document est requis');
    expect(server.calls('PATCH /api/teacher-required-documents/d1')).toHaveLength(0);

    await user.clear(name);
    await user.type(name, 'Diplôme');
    await user.clear(within(dialog).getByLabelText(/Description/));
    await user.click(within(dialog).getByRole('switch', { name: /Document obligatoire/ }));
    await user.click(within(dialog).getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const [sent] = server.calls('PATCH /api/teacher-required-documents/d1');
    expect(JSON.parse(sent.body!)).toEqual({ name: 'Diplôme', description: null, isRequired: false });
    expect(toasts.success).toHaveBeenCalledWith('Document mis a jour avec succes');

    await user.click(screen.getByRole('button', { name: /Ajouter un document/ }));
    dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByLabelText(/Nom du document/)).toHaveValue('');
    expect(within(dialog).getByRole('switch', { name: /Document obligatoire/ })).toBeChecked();
  });
});
