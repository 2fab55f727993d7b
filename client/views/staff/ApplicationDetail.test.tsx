import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { ApplicationDetail } from './ApplicationDetail';

afterEach(() => vi.unstubAllGlobals());

describe('ApplicationDetail', () => {
  it('opens an attached document in a window with no opener and no referrer, by a link no blocker refuses', async () => {
    fakeServer({
      'GET /api/teacher-applications/a1': json({
        application: {
          id: 'a1', reference: 'CAND-1', fullname: 'Koffi Agbo', email: 'koffi@ecole.bj', phone: '0166000000', npi: '1000000099',
          educationLevelLabel: 'Master', yearsOfExperience: 4, diploma: 'Master', subjects: 'SVT', status: 'approved', createdAt: '2026-02-20T10:00:00Z',
          documents: [{ id: 'd1', requiredDocument: { name: 'Diplôme' }, media: { filename: '3f2a9c.pdf' } }],
        },
      }),
    });
    renderScreen(<ApplicationDetail schoolId="1" applicationId="a1" onBack={vi.fn()} />, { session: { roles: ['ROLE_DIRECTOR'] } });
    const link = await screen.findByRole('link', { name: 'Voir' });
    expect(link).toHaveAttribute('href', expect.stringMatching(/\/uploads\/3f2a9c\.pdf$/));
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');
  });
});
