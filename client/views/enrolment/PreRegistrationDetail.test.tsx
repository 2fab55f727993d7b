import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { PreRegistrationDetail } from './PreRegistrationDetail';

afterEach(() => vi.unstubAllGlobals());

const request = {
  id: 'p1', reference: 'PRE-2627-000001', lastname: 'Agbo', firstname: 'Ruth', birthAt: '2016-02-11', birthIn: 'Porto-Novo', gender: 'male',
  phone: null, parentLastname: 'Agbo', parentFirstname: 'Jean', parentPhone: '0197000000', parentEmail: null, requestedLevel: 'CM1',
  requestedSeries: null, requestedClassLabel: 'CM1', createdAt: '2026-12-01T09:15:00+01:00', classroom: null, rejectionReason: null,
  reviewedAt: null, reviewedBy: null, documents: [],
};

describe('PreRegistrationDetail', () => {
  // The actions each state offers: decisions while pending, enrolment while approved without registration, none after.
  it.each([
    ['pending', false, ['Approuver', 'Rejeter'], ['Entrer en classe', 'Enregistrer un paiement']],
    ['approved', false, ['Entrer en classe', 'Enregistrer un paiement'], ['Approuver', 'Rejeter']],
    ['approved', true, [], ['Approuver', 'Rejeter', 'Entrer en classe', 'Enregistrer un paiement']],
    ['rejected', false, [], ['Approuver', 'Rejeter', 'Entrer en classe', 'Enregistrer un paiement']],
  ])('%s (registered: %s)', async (status, hasRegistration, shown, hidden) => {
    fakeServer({ 'GET /api/pre-registrations/p1': json({ ...request, status, hasRegistration, classroom: status === 'approved' ? { fullName: 'CM1 A' } : null }) });
    renderScreen(<PreRegistrationDetail schoolId="1" yearId="y" preRegistrationId="p1" onBack={vi.fn()} />, { session: { roles: ['ROLE_DIRECTOR'] } });
    expect(await screen.findByText('Preinscription PRE-2627-000001')).toBeInTheDocument();
    for (const name of shown) expect(screen.getByRole('button', { name })).toBeInTheDocument();
    for (const name of hidden) expect(screen.queryByRole('button', { name })).not.toBeInTheDocument();
    expect(screen.getByText('Aucun document fourni')).toBeInTheDocument();
    expect(screen.getByText('Masculin')).toBeInTheDocument();
  });
});
