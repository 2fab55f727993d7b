import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recordedReply } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { CreatePaymentDialog } from './CreatePaymentDialog';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));

const summary = (over = {}) => ({
  registration: { student: { id: 's1', fullname: 'DOSSOU Awa' }, classroom: { fullName: '6e A' } },
  summary: { totalFee: 100000, totalPaid: 75000, remaining: 25000, progress: 75, isFullyPaid: false, payments: [], ...over },
});
const methods = recordedReply('payment-methods', { methods: [{ method: 'cash', label: 'Espèces' }] });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

function open(onSuccess = vi.fn()) {
  renderScreen(<CreatePaymentDialog open onOpenChange={vi.fn()} registrationId="r1" schoolId="s1" studentName="DOSSOU Awa" classroomName="6e A" onSuccess={onSuccess} />, { session: { roles: ['ROLE_CASHIER'] } });
  return onSuccess;
}

async function chooseCash() {
  await userEvent.click(screen.getByRole('combobox', { name: /Methode de paiement/ }));
  await userEvent.click(await screen.findByRole('option', { name: 'Espèces' }));
}

describe('CreatePaymentDialog', () => {
  it('fills the balance, sends the payment and reports the amount', async () => {
    const server = fakeServer({
      'GET /api/schools/s1/payment-methods': methods,
      'GET /api/registrations/r1/payment-summary': recordedReply('payment-summary', summary()),
      'POST /api/registrations/r1/payments': recordedReply('payment-create', {
        payment: { id: 'p1', amount: 25000, payer: 'Marc', registrationId: 'r1' },
        summary: { totalFee: 100000, totalPaid: 100000, remaining: 0, progress: 100, isFullyPaid: true },
      }),
    });
    const onSuccess = open();
    await userEvent.click(await screen.findByRole('button', { name: 'Solde (25\u202F000 FCFA)' }));
    expect(screen.getByLabelText(/Montant/)).toHaveValue(25000);
    await chooseCash();
    await userEvent.type(screen.getByLabelText('Paye par'), '  Marc  ');
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer le paiement' }));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledWith(expect.objectContaining({ isFullyPaid: true })));
    expect(JSON.parse(server.calls('POST /api/registrations/r1/payments')[0].body!)).toEqual({ amount: 25000, method: 'cash', payer: 'Marc' });
    expect(toasts.success).toHaveBeenCalledWith('Paiement enregistre', { description: 'Paiement de 25\u202F000 FCFA cree avec succes.' });
  });

  it('refuses an empty amount and sends nothing', async () => {
    const server = fakeServer({ 'GET /api/schools/s1/payment-methods': methods, 'GET /api/registrations/r1/payment-summary': recordedReply('payment-summary', summary()) });
    open();
    await screen.findByLabelText(/Montant/);
    await chooseCash();
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer le paiement' }));
    expect(await screen.findByText('Le montant doit etre superieur a 0')).toBeInTheDocument();
    expect(server.calls('POST')).toHaveLength(0);
  });

  it('says so when the school offers no method', async () => {
    fakeServer({ 'GET /api/schools/s1/payment-methods': recordedReply('payment-methods', { methods: [] }), 'GET /api/registrations/r1/payment-summary': recordedReply('payment-summary', summary()) });
    open();
    expect(await screen.findByText(/Aucun mode de paiement disponible/)).toBeInTheDocument();
  });

  it('shows only the notice for a settled registration', async () => {
    fakeServer({ 'GET /api/schools/s1/payment-methods': methods, 'GET /api/registrations/r1/payment-summary': recordedReply('payment-summary', summary({ remaining: 0, isFullyPaid: true })) });
    open();
    expect(await screen.findByText(/Cette inscription est deja soldee/)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Enregistrer le paiement' })).toBeNull();
  });

  it('shows the server refusal in the dialog and keeps the values', async () => {
    fakeServer({
      'GET /api/schools/s1/payment-methods': methods,
      'GET /api/registrations/r1/payment-summary': recordedReply('payment-summary', summary()),
      'POST /api/registrations/r1/payments': json({ message: 'Le montant dépasse le reste à payer (25 000 FCFA).' }, 422),
    });
    const onSuccess = open();
    await userEvent.type(await screen.findByLabelText(/Montant/), '30000');
    await chooseCash();
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer le paiement' }));
    expect(await screen.findByText('Le montant dépasse le reste à payer (25 000 FCFA).')).toBeInTheDocument();
    expect(screen.getByLabelText(/Montant/)).toHaveValue(30000);
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('treats a payment queued offline as done, without its own toast', async () => {
    fakeServer({
      'GET /api/schools/s1/payment-methods': methods,
      'GET /api/registrations/r1/payment-summary': recordedReply('payment-summary', summary()),
      'POST /api/registrations/r1/payments': json({}),
    });
    const onSuccess = open();
    await userEvent.type(await screen.findByLabelText(/Montant/), '1000');
    await chooseCash();
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer le paiement' }));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledWith(undefined));
    expect(toasts.success).not.toHaveBeenCalled();
  });
});
