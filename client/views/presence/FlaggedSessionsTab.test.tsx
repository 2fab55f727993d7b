import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, within } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { FlaggedSessionsTab } from './FlaggedSessionsTab';
import type { FlaggedSession } from './presence.types';

afterEach(() => vi.unstubAllGlobals());

const FLAGGED = 'GET /api/schools/s1/session-control/flagged-sessions';

const session: FlaggedSession = {
  id: '41',
  sessionDate: '2026-11-30',
  scheduledStartTime: '08:00',
  teacher: 'Serge Hounkpatin',
  course: null,
  classroom: '3e A',
  startCheckStatus: 'started_by_staff',
  startCheckLabel: 'Démarrée par la direction',
  endCheckStatus: 'not_checked',
  endCheckLabel: 'Non vérifié',
  startDistanceMeters: null,
  endDistanceMeters: 812,
  startQrDisplay: null,
  endQrDisplay: { label: 'Tablette accueil', account: 'Estelle Gbaguidi' },
};

describe('FlaggedSessionsTab', () => {
  it('shows a session started by the staff with a red badge, and the close screen when the start has none', async () => {
    fakeServer({ [FLAGGED]: json({ items: [session] }) });
    renderScreen(<FlaggedSessionsTab schoolId="s1" />, { session: { roles: ['ROLE_DIRECTOR'] } });
    const row = (await screen.findByText('Serge Hounkpatin')).closest('tr')!;
    const cells = within(row).getAllByRole('cell');
    expect(cells[0]).toHaveTextContent('30/11/202608:00');
    expect(cells[2]).toHaveTextContent('—');
    expect(within(cells[4]).getByText('Démarrée par la direction')).toHaveClass('bg-red-100');
    expect(cells[5]).toHaveTextContent(/^—812 m$/);
    expect(cells[6]).toHaveTextContent('Tablette accueil · Estelle Gbaguidi');
  });

  it('says when nothing is flagged', async () => {
    fakeServer({ [FLAGGED]: json({ items: [] }) });
    renderScreen(<FlaggedSessionsTab schoolId="s1" />, { session: { roles: ['ROLE_DIRECTOR'] } });
    expect(await screen.findByText('Aucune séance signalée. 🎉')).toBeInTheDocument();
  });
});
