import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer } from '@/test/fakeServer';
import { recorded, recordedReply } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { ManageGroupsDialog } from './ManageGroupsDialog';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const groups = recorded('classroom-groups', { items: [{ id: 'g1', name: 'Groupe Cuisine', timetablesCount: 1 }, { id: 'g2', name: 'Groupe Service', timetablesCount: 0 }] });
const students = recorded('classroom-group-students', { items: [{ registrationId: 'r1', groupId: 'g1', student: { fullname: 'DOSSOU Awa' } }, { registrationId: 'r2', groupId: null, student: { fullname: 'HOUNSA Eli' } }] });

function open() {
  renderScreen(<ManageGroupsDialog open onOpenChange={vi.fn()} classroom={{ id: 'c1', fullName: 'CAP Hôtellerie' }} />, { session: { roles: ['ROLE_DIRECTOR'] } });
}

describe('ManageGroupsDialog', () => {
  it('refuses to delete a group that slots use, and deletes the other', async () => {
    const server = fakeServer({ 'GET /api/classrooms/c1/groups': recordedReply('classroom-groups', groups), 'GET /api/classrooms/c1/group-students': recordedReply('classroom-group-students', students), 'DELETE /api/classroom-groups/g2': recordedReply('classroom-group-delete') });
    open();
    expect(await screen.findByText('Groupes de la classe CAP Hôtellerie')).toBeInTheDocument();
    await userEvent.click(await screen.findByRole('button', { name: 'Supprimer Groupe Cuisine' }));
    expect(toasts.error).toHaveBeenCalledWith("Ce groupe est utilisé par des créneaux d'emploi du temps. Supprimez d'abord ces créneaux.");
    expect(server.calls('DELETE')).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Supprimer Groupe Service' }));
    await waitFor(() => expect(server.calls('DELETE /api/classroom-groups/g2')).toHaveLength(1));
    expect(toasts.success).toHaveBeenCalledWith('Groupe supprimé');
  });

  it('counts placements and sends only the pending changes', async () => {
    const server = fakeServer({ 'GET /api/classrooms/c1/groups': recordedReply('classroom-groups', groups), 'GET /api/classrooms/c1/group-students': recordedReply('classroom-group-students', students), 'PUT /api/classrooms/c1/group-students': recordedReply('classroom-group-students-save') });
    open();
    expect(await screen.findByText('1 élève(s) sans groupe')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('combobox', { name: 'Groupe de HOUNSA Eli' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Groupe Service' }));
    expect(screen.queryByText(/élève\(s\) sans groupe/)).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer la répartition (1)' }));
    await waitFor(() => expect(server.calls('PUT /api/classrooms/c1/group-students')).toHaveLength(1));
    expect(JSON.parse(server.calls('PUT')[0].body!)).toEqual({ assignments: [{ registrationId: 'r2', groupId: 'g2' }] });
    expect(await screen.findByRole('button', { name: 'Enregistrer la répartition' })).toBeDisabled();
  });

  it('creates a group with Enter and trims its name', async () => {
    const server = fakeServer({ 'GET /api/classrooms/c1/groups': recordedReply('classroom-groups', { items: [] }), 'GET /api/classrooms/c1/group-students': recordedReply('classroom-group-students', { items: [] }), 'POST /api/classrooms/c1/groups': recordedReply('classroom-group-create', { id: 'g3', name: 'Groupe Bar' }) });
    open();
    expect(await screen.findByText('Aucun groupe pour cette classe.')).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText('Nom du nouveau groupe'), '  Groupe Bar {Enter}');
    await waitFor(() => expect(server.calls('POST /api/classrooms/c1/groups')).toHaveLength(1));
    expect(JSON.parse(server.calls('POST')[0].body!)).toEqual({ name: 'Groupe Bar' });
    expect(within(document.body).getByLabelText('Nom du nouveau groupe')).toHaveValue('');
  });
});
