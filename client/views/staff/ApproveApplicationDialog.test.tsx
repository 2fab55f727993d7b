import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { schoolTimeZone } from '@/shared/format';
import { ApproveApplicationDialog } from './ApproveApplicationDialog';
import type { TeacherApplication } from './teacher.types';

const application: TeacherApplication = {
  id: 'a1', reference: 'CAND-1', fullname: 'Koffi Agbo', email: 'koffi@ecole.bj', phone: '0166000000', npi: '1000000099',
  educationLevelLabel: 'Master', yearsOfExperience: 4, diploma: 'Master', subjects: 'SVT', status: 'pending', createdAt: '2026-02-20T10:00:00Z',
};

const computerZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = computerZone;
  schoolTimeZone.set(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('ApproveApplicationDialog', () => {
  it.each([
    ['Africa/Porto-Novo', '2026-03-01T23:30:00Z', '2026-03-02'],
    ['Pacific/Kiritimati', '2026-03-01T10:00:00Z', '2026-03-02'],
  ])("starts the contract on the school's today, not the computer's (%s at %s)", async (zone, now, today) => {
    // The computer is set to Los Angeles, where it is still 1 March.
    process.env.TZ = 'America/Los_Angeles';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(now));
    schoolTimeZone.set(zone);
    fakeServer({ 'GET /api/courses': json({ items: [] }) });
    const user = userEvent.setup();
    renderScreen(<ApproveApplicationDialog schoolId="1" application={application} onClose={vi.fn()} onDone={vi.fn()} />);
    await user.click(await screen.findByRole('combobox', { name: 'Type de contrat' }));
    await user.click(await screen.findByRole('option', { name: 'Permanent' }));
    expect(screen.getByLabelText('Date de début du contrat')).toHaveValue(today);
  });
});
