import '@/shared/list/jsdomStubs';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, within } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { schoolTimeZone } from '@/shared/format';
import { CashierPaymentsPage } from './CashierPaymentsPage';

const years = [{ id: 'y1', label: '2025-2026', startYear: 2025, endYear: 2026, inProgress: true }];
const payment = (paidAt: string) => ({
  id: 'p1', reference: 'PAY-1', student: { fullname: 'DOSSOU Awa' }, classroom: { fullName: '6e A' }, amount: 15000,
  methodLabel: 'Espèces', status: 'completed', statusLabel: 'Payé', paidAt, createdAt: paidAt,
});
const desk = (school: Record<string, unknown>, paidAt: string) => ({
  hasAccess: true, message: '', school: { id: '1', name: 'Les Lauriers', ...school }, availableSchools: [{ id: '1', name: 'Les Lauriers' }],
  items: [payment(paidAt)], view: { currentPage: 1, totalPages: 1, totalItems: 1 },
  stats: { today: { amount: 15000, count: 1 }, month: { amount: 15000, count: 1 }, year: { amount: 15000, count: 1 }, pendingCount: 0 },
});

// The cashier's computer is set to another clock than the school's.
const computerZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'America/Los_Angeles';
});
afterAll(() => {
  process.env.TZ = computerZone;
});
beforeEach(() => schoolTimeZone.set(null));
afterEach(() => vi.unstubAllGlobals());

describe('CashierPaymentsPage', () => {
  it.each([
    // [school of the answer, payment time as the server sends it, time shown]
    [{}, '2026-03-05T14:06:00+01:00', '05/03/2026 14:06'],
    [{ timezone: 'Africa/Porto-Novo' }, '2026-03-05T23:30:00+01:00', '05/03/2026 23:30'],
    [{ timezone: 'Pacific/Kiritimati' }, '2026-03-06T03:06:00+14:00', '06/03/2026 03:06'],
  ])('shows payment times on the clock of the school the desk serves (%j)', async (school, paidAt, shown) => {
    fakeServer({ 'GET /api/academic-years': json({ items: years }), 'GET /api/cashier/payments': json(desk(school, paidAt)) });
    renderScreen(<CashierPaymentsPage />, { path: '/caisse/scolarites', session: { roles: ['ROLE_CASHIER'] } });
    const row = (await screen.findByText('PAY-1')).closest('tr')!;
    expect(await within(row).findByText(shown)).toBeInTheDocument();
  });
});
