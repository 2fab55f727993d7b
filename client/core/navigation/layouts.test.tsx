import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen } from '@testing-library/react';
import { Route, Routes } from 'react-router';
import { fakeServer, json } from '@/test/fakeServer';
import { renderApp, signInAs } from '@/shared/testing/renderScreen';
import { SessionStore } from '@/core/session/SessionStore';
import { DateCell } from '@/shared/list';
import { schoolTimeZone } from '@/shared/format';
import { TeacherLayout } from './layouts';

// The teacher's computer is set to another clock than the school's.
const computerZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'America/Los_Angeles';
});
afterAll(() => {
  process.env.TZ = computerZone;
});
beforeEach(() => {
  localStorage.clear();
  schoolTimeZone.set(null);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  SessionStore.setUser(null);
});

describe('teacher frame', () => {
  it('shows dates on the clock of the teacher’s school', async () => {
    fakeServer({
      'GET /api/me/roles': json({ roles: ['ROLE_TEACHER'] }),
      'GET /api/notifications': json({ items: [], unreadCount: 0 }),
      'GET /api/dashboard/teacher': json({
        hasAccess: true,
        school: { id: '2', name: 'École du Pacifique', timezone: 'Pacific/Kiritimati' },
        availableSchools: [{ id: '2', name: 'École du Pacifique' }],
      }),
    });
    signInAs({ roles: ['ROLE_TEACHER'], email: 'prof@ecole.bj' });
    renderApp(
      <Routes>
        <Route path="enseignant" element={<TeacherLayout />}>
          <Route path="salaires" element={<DateCell value="2026-03-05T13:06:00Z" withTime />} />
        </Route>
      </Routes>,
      '/enseignant/salaires',
    );
    expect(await screen.findByText('06/03/2026 03:06')).toBeInTheDocument();
  });
});
