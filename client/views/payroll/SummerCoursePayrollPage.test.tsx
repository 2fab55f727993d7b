import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recorded } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { selectedSchoolStore } from '@/core/context';
import { SummerCoursePayrollPage } from './SummerCoursePayrollPage';
import type { SummerCoursePayroll, SummerCoursePayrollLine, SummerCoursePayrollSummary } from './payroll.types';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

beforeEach(() => {
  localStorage.clear();
  selectedSchoolStore.reload();
});
afterEach(() => vi.unstubAllGlobals());

const period = 'Vacances du 06/07/2027 au 21/08/2027';
const summary = (id: string, status: SummerCoursePayrollSummary['status']): SummerCoursePayrollSummary => ({
  id,
  periodLabel: period,
  yearLabel: '2026-2027',
  status,
  statusLabel: { draft: 'Brouillon', validated: 'Validé', in_progress: 'En cours de paiement', paid: 'Payé', cancelled: 'Annulé' }[status],
  teacherCount: 1,
  totalAmount: 5000,
});
const line: SummerCoursePayrollLine = {
  id: '40',
  teacher: { fullname: 'Serge Hounkpatin' },
  totalHours: 2,
  finalAmount: 5000,
  taxExempt: false,
  taxAmount: 0,
  netAmount: 5000,
  paidAmount: 0,
  remainingAmount: 5000,
  isFullyPaid: false,
  hasInvoice: false,
  invoiceFile: null,
  invoiceStatus: null,
};
const statement = (s: SummerCoursePayrollSummary, over: Partial<SummerCoursePayroll> = {}): SummerCoursePayroll => ({
  ...s,
  totalTaxAmount: 0,
  taxRate: '0',
  validatedBy: null,
  validatedAt: null,
  cancelledBy: null,
  cancelledAt: null,
  lines: [line],
  ...over,
});

function open(routes: Parameters<typeof fakeServer>[0]) {
  const server = fakeServer({
    'GET /api/dashboard/director': json(
      recorded('dashboard-director', {
        hasAccess: true,
        school: { id: '1', name: 'Complexe Scolaire Les Lauriers' },
        availableSchools: [{ id: '1', name: 'Complexe Scolaire Les Lauriers', roleLabels: ['Directeur'] }],
        membership: { id: 'm1', roles: ['ROLE_DIRECTOR'], roleLabels: ['Directeur'] },
      }),
    ),
    'GET /api/academic-years': json({ items: [{ id: '2', label: '2026-2027', inProgress: true }] }),
    ...routes,
  });
  renderScreen(<SummerCoursePayrollPage />, { path: '/comptabilite/salaires-vacances', session: { roles: ['ROLE_DIRECTOR'] } });
  return server;
}

describe('SummerCoursePayrollPage', () => {
  it('shows the statement that is not cancelled inline, and counts the cancelled ones', async () => {
    open({
      'GET /api/schools/1/summer-course-payrolls': json({ items: [summary('5', 'cancelled'), summary('6', 'draft')] }),
      'GET /api/summer-course-payrolls/6': json(statement(summary('6', 'draft'))),
    });
    expect(await screen.findByText(`Salaires vacances — ${period}`)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'États annulés (1)' })).toBeInTheDocument();
    // Without withholding: neither "Retenue" nor "Net"; a draft has no payment nor actions column.
    const headers = screen.getAllByRole('columnheader').map((h) => h.textContent);
    expect(headers).toEqual(['', 'Enseignant', 'Heures', 'Montant final']);
    await userEvent.click(screen.getByRole('button', { name: 'États annulés (1)' }));
    expect(screen.getByRole('button', { name: 'Voir' })).toBeInTheDocument();
  });

  it('shows the tax columns and the actions of a payable statement', async () => {
    const st = statement(summary('6', 'validated'), {
      totalTaxAmount: 250,
      taxRate: '5',
      lines: [{ ...line, taxAmount: 250, netAmount: 4750, remainingAmount: 4750, hasInvoice: true, invoiceFile: 'f.pdf', invoiceStatus: 'rejected' }],
    });
    open({
      'GET /api/schools/1/summer-course-payrolls': json({ items: [summary('6', 'validated')] }),
      'GET /api/summer-course-payrolls/6': json(st),
    });
    expect(await screen.findByText('Facture rejetée')).toBeInTheDocument();
    const headers = screen.getAllByRole('columnheader').map((h) => h.textContent);
    expect(headers).toEqual(['', 'Enseignant', 'Heures', 'Montant final', 'Retenue', 'Net', 'Paiement', 'Actions']);
    expect(screen.queryByRole('button', { name: 'Payer' })).not.toBeInTheDocument();
  });

  it('falls back to the generation card once the inline statement is cancelled', async () => {
    const server = open({
      'GET /api/schools/1/summer-course-payrolls': [json({ items: [summary('6', 'validated')] }), json({ items: [summary('6', 'cancelled')] })],
      'GET /api/summer-course-payrolls/6': json(statement(summary('6', 'validated'))),
      'PATCH /api/summer-course-payrolls/6/cancel': json({ message: 'État de salaire annulé.' }),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Annuler' }));
    const dialog = await screen.findByRole('dialog', { name: "Annuler l'état de salaire vacances" });
    await userEvent.click(within(dialog).getByRole('button', { name: "Confirmer l'annulation" }));
    expect(await screen.findByText('Aucun état de salaire de cours de vacances.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: "Générer l'état" })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'États annulés (1)' })).toBeInTheDocument();
    await waitFor(() => expect(server.calls('PATCH /api/summer-course-payrolls/6/cancel')).toHaveLength(1));
  });

  it('excludes a session by its id and reason alone', async () => {
    const server = open({
      'GET /api/schools/1/summer-course-payrolls': json({ items: [summary('6', 'draft')] }),
      'GET /api/summer-course-payrolls/6': json(statement(summary('6', 'draft'))),
      'GET /api/summer-course-payroll-lines/40/details': json({
        payrollStatus: 'draft',
        totalHours: 2,
        totalAmount: 5000,
        excludedAmount: 0,
        finalAmount: 5000,
        taxRate: '0',
        taxExempt: false,
        taxAmount: 0,
        netAmount: 5000,
        paidAmount: 0,
        sessions: [
          { id: '900', type: 'regular', extraTypeLabel: null, date: '2027-07-12', startTime: '08:00', endTime: '10:00', classroom: 'CM2', course: 'SVT', hours: 2, hourlyRate: 2500, amount: 5000, excluded: false, exclusion: null },
        ],
        payments: [],
      }),
      'POST /api/summer-course-payroll-lines/40/exclude-session': json({ message: 'Séance exclue du calcul.' }),
    });
    await userEvent.click(await screen.findByText('Serge Hounkpatin'));
    await userEvent.click(await screen.findByRole('button', { name: 'Exclure' }));
    const dialog = await screen.findByRole('dialog', { name: 'Exclure une séance' });
    await userEvent.type(within(dialog).getByPlaceholderText("Raison de l'exclusion..."), 'Absent');
    await userEvent.click(within(dialog).getByRole('button', { name: "Confirmer l'exclusion" }));
    await waitFor(() => expect(server.calls('POST /api/summer-course-payroll-lines/40/exclude-session')).toHaveLength(1));
    expect(JSON.parse(String(server.calls('POST /api/summer-course-payroll-lines/40/exclude-session')[0].body))).toEqual({ sessionId: '900', reason: 'Absent' });
  });
});
