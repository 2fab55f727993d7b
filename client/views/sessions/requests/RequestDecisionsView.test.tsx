import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json, type SeenRequest } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { RequestDecisionsView } from './RequestDecisionsView';
import type { SessionCancellationRequest } from './requests.types';

afterEach(() => vi.unstubAllGlobals());

const request = (id: string, status: SessionCancellationRequest['status'], adminComment: string | null = null): SessionCancellationRequest => ({
  id,
  timetableId: `t${id}`,
  sessionDate: '2027-02-10',
  startTime: '08:00',
  endTime: '10:00',
  course: { id: 'k', name: 'Physique' },
  classroom: { id: 'c', name: '3e A', fullName: 'Troisième A' },
  teacher: { firstname: 'Serge', lastname: 'Hounkpatin' },
  reason: `Motif ${id}`,
  description: null,
  status,
  statusLabel: status,
  adminComment,
});

const COMMENT = 'La salle est occupée par le devoir commun ce j'; // 46 characters

function serve(onDecision: (req: SeenRequest) => void) {
  return fakeServer({
    'GET /api/dashboard/director': json({ hasAccess: true, school: { id: '1', name: 'Les Lauriers' }, availableSchools: [{ id: '1', name: 'Les Lauriers' }] }),
    'GET /api/academic-years': json({ items: [{ id: '7', label: '2026-2027', startYear: 2026, endYear: 2027, inProgress: true }] }),
    'GET /api/schools/1/session-cancellations': json({ items: [request('1', 'pending'), request('2', 'rejected', COMMENT)], view: { totalItems: 2, totalPages: 1 } }),
    'POST /api/session-cancellations/': (req) => {
      onDecision(req);
      return json({ message: 'ok' });
    },
  });
}

describe('the direction deciding cancellations', () => {
  it('approves without a comment key, and cannot reject with a blank reason', async () => {
    const decisions: SeenRequest[] = [];
    serve((req) => decisions.push(req));
    const user = userEvent.setup();
    renderScreen(<RequestDecisionsView kind="cancellation" />, { path: '/annulations-seances' });
    const pending = (await screen.findByText('Motif 1')).closest('tr')!;
    // A decided request shows its comment cut after 30 characters, the whole one as its tooltip.
    const decided = screen.getByText(`${COMMENT.slice(0, 30)}...`);
    expect(decided).toHaveAttribute('title', COMMENT);
    expect(screen.getByText('2 demandes')).toBeInTheDocument();

    await user.click(within(pending).getByRole('button', { name: 'Rejeter' }));
    const reject = screen.getByRole('dialog');
    const submit = within(reject).getByRole('button', { name: 'Confirmer le rejet' });
    await user.type(within(reject).getByLabelText(/Motif du rejet/), '   ');
    expect(submit).toBeDisabled();
    await user.click(within(reject).getByRole('button', { name: 'Annuler' }));

    await user.click(within(pending).getByRole('button', { name: 'Confirmer' }));
    const approve = screen.getByRole('dialog');
    expect(approve).toHaveTextContent('La séance sera annulée et les parents des élèves seront notifiés (in-app + email).');
    await user.click(within(approve).getByRole('button', { name: "Confirmer l'annulation" }));
    await waitFor(() => expect(decisions).toHaveLength(1));
    expect(decisions[0].url).toMatch(/\/api\/session-cancellations\/1\/approve$/);
    expect(JSON.parse(decisions[0].body ?? 'null')).toEqual({});
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('returns to page 1 when the status filter changes', async () => {
    const server = serve(() => undefined);
    const user = userEvent.setup();
    renderScreen(<RequestDecisionsView kind="cancellation" />, { path: '/annulations-seances?page=3', route: '/annulations-seances' });
    await screen.findByText('Motif 1');
    expect(server.calls('GET /api/schools/1/session-cancellations')[0].url).toContain('page=3');
    await user.click(screen.getByRole('button', { name: 'En attente' }));
    await waitFor(() => expect(server.calls('GET /api/schools/1/session-cancellations').some((r) => r.url.includes('status=pending'))).toBe(true));
    const filtered = server.calls('GET /api/schools/1/session-cancellations').find((r) => r.url.includes('status=pending'))!;
    expect(filtered.url).toContain('page=1');
  });
});
