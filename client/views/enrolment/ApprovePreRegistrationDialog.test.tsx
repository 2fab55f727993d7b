import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { ApprovePreRegistrationDialog } from './PreRegistrationDecisionDialogs';
import type { PreRegistration } from './pre-registrations.service';

afterEach(() => vi.unstubAllGlobals());

const request = {
  id: 'p1', reference: 'PRE-2627-000001', lastname: 'Agbo', firstname: 'Ruth', requestedLevel: 'CM2', requestedSeries: null,
  requestedClassLabel: 'CM2', status: 'pending', hasRegistration: false,
} as unknown as PreRegistration;

function open(lastResult: Record<string, unknown>, sections: Array<Record<string, unknown>>) {
  fakeServer({
    'GET /api/pre-registrations/p1/check-returning': json({ isReturning: true, student: { id: 's9' }, lastResult }),
    'GET /api/schools/1/classroom-sections': json({ items: sections }),
  });
  renderScreen(<ApprovePreRegistrationDialog schoolId="1" yearId="y" request={request} onClose={vi.fn()} />, { session: { roles: ['ROLE_DIRECTOR'] } });
}

const result = { classroom: 'CM1 A', year: '2025-2026', average: 12.5, nextLevel: 'CM2', nextSeries: null, remarks: null };

describe('ApprovePreRegistrationDialog', () => {
  it('warns about a former student who was not admitted, and takes a single full section', async () => {
    open({ ...result, passed: false }, [{ id: 'c1', fullName: 'CM2 A', capacity: 30, enrolledCount: 30, isFull: true }]);
    expect(await screen.findByText('Ancien eleve')).toBeInTheDocument();
    expect(screen.getByText('Non admis')).toBeInTheDocument();
    expect(screen.getByText("Attention : cet eleve n'a pas ete admis l'annee precedente")).toBeInTheDocument();
    expect(screen.getByText('Moyenne : 12.50/20')).toBeInTheDocument();
    expect(screen.getByText('(30/30 eleves)', { exact: false })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Approuver' })).toBeEnabled();
  });

  it('shows neither badge nor warning when the result is unknown, and waits for a section among several', async () => {
    open({ ...result, passed: null }, [
      { id: 'c1', fullName: 'CM2 A', capacity: null, enrolledCount: 3, isFull: false },
      { id: 'c2', fullName: 'CM2 B', capacity: null, enrolledCount: 2, isFull: false },
    ]);
    expect(await screen.findByText('Ancien eleve')).toBeInTheDocument();
    expect(screen.queryByText('Admis')).not.toBeInTheDocument();
    expect(screen.queryByText('Non admis')).not.toBeInTheDocument();
    expect(screen.queryByText(/Attention/)).not.toBeInTheDocument();
    expect(await screen.findByText('Selectionnez la section/groupe')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Approuver' })).toBeDisabled();
  });
});
