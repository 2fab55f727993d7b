import '@/shared/list/jsdomStubs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { clear as clearDb, createStore } from 'idb-keyval';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { recordedReply } from '@/test/answers';
import { renderScreen, signInAs } from '@/shared/testing/renderScreen';
import { DATA_UNKNOWN_OFFLINE, OfflineQueue } from '@/core/offline';
import { CreatePaymentDialog, METHODS_UNKNOWN_OFFLINE, SUMMARY_UNKNOWN_OFFLINE, type CreatePaymentDialogProps } from './CreatePaymentDialog';
import { CustomScheduleDialog } from './CustomScheduleDialog';
import type { Registration } from './types';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));

const summary = (over = {}) => ({
  registration: { student: { id: 's1', fullname: 'DOSSOU Awa' }, classroom: { fullName: '6e A' } },
  summary: { totalFee: 100000, totalPaid: 75000, remaining: 25000, progress: 75, isFullyPaid: false, payments: [], ...over },
});
const methods = recordedReply('payment-methods', { methods: [{ method: 'cash', label: 'Espèces' }] });

beforeEach(async () => {
  await clearDb(createStore('keyval-store', 'keyval'));
  setOnline(true);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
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

/** A cache holding answers saved earlier (an earlier opening, or the saved cache after a restart). */
function savedCache(entries: [unknown[], unknown][] = []) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity }, mutations: { retry: false } } });
  for (const [key, data] of entries) client.setQueryData(key, data, { updatedAt: Date.parse('2026-01-05T14:30:00+01:00') });
  return client;
}

function openWith(client: QueryClient, props: Partial<CreatePaymentDialogProps> = {}) {
  signInAs({ roles: ['ROLE_CASHIER'] });
  const onSuccess = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <CreatePaymentDialog open onOpenChange={vi.fn()} registrationId="r1" schoolId="s1" studentName="DOSSOU Awa" classroomName="6e A" onSuccess={onSuccess} {...props} />
    </QueryClientProvider>,
  );
  return onSuccess;
}

/** An answer the test lets through when it wants. */
function held(answer: Response) {
  let release!: () => void;
  const gate = new Promise<void>((r) => (release = r));
  return { reply: async () => (await gate, answer), release };
}

const row: Registration & { savedAt: number } = {
  id: 'r1',
  yearId: 'y2025',
  student: { fullname: 'DOSSOU Awa' },
  classroom: { fullName: '6e A' },
  fees: 100000,
  totalPaid: 60000,
  remaining: 40000,
  progress: 60,
  status: 'active',
  hasCustomSchedule: false,
  savedAt: Date.parse('2026-01-05T14:30:00+01:00'),
};

describe('CreatePaymentDialog figures', () => {
  it('waits for the fresh balance instead of showing the saved one, then shows it', async () => {
    const fresh = held(json(summary({ totalPaid: 90000, remaining: 10000 })));
    fakeServer({ 'GET /api/schools/s1/payment-methods': methods, 'GET /api/registrations/r1/payment-summary': fresh.reply });
    openWith(savedCache([[['payment-summary', 'r1'], summary()]]));
    expect(await screen.findByText('Chargement')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /^Solde/ })).toBeNull();
    fresh.release();
    expect(await screen.findByRole('button', { name: 'Solde (10\u202F000 FCFA)' })).toBeInTheDocument();
    expect(screen.queryByText(/25\u202F000/)).toBeNull();
  });

  it('offers the methods of the registration’s own year, the year the payment is checked against', async () => {
    const server = fakeServer({
      'GET /api/registrations/r1/payment-summary': json({ ...summary(), registration: { ...summary().registration, yearId: 'y2025' } }),
      'GET /api/schools/s1/payment-methods': methods,
    });
    open();
    await screen.findByRole('button', { name: /^Solde/ });
    await chooseCash();
    expect(server.calls('GET /api/schools/s1/payment-methods').map((r) => new URL(r.url, 'http://x').searchParams.get('yearId'))).toEqual(['y2025']);
  });
});

describe('CreatePaymentDialog without the server', () => {
  const noServer = () =>
    fakeServer({
      'GET /api/schools/s1/payment-methods': new TypeError('Failed to fetch'),
      'GET /api/registrations/r1/payment-summary': new TypeError('Failed to fetch'),
      'POST /api/registrations/r1/payments': new TypeError('Failed to fetch'),
    });

  it('takes a payment from the saved figures of the student search, and queues it', async () => {
    setOnline(false);
    const server = noServer();
    const onSuccess = openWith(savedCache([[['payment-methods', 's1', 'y2025'], { methods: [{ method: 'cash', label: 'Espèces' }] }]]), { registration: row });
    expect(await screen.findByText('Hors-ligne : chiffres enregistrés le 05/01/2026 14:30. Ils peuvent avoir changé depuis.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Solde (40\u202F000 FCFA)' }));
    await chooseCash();
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer le paiement' }));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledWith(undefined));
    expect(await OfflineQueue.getAll()).toEqual([expect.objectContaining({ endpoint: '/api/registrations/r1/payments', body: { amount: 40000, method: 'cash' } })]);
    expect(server.calls('POST')).toHaveLength(0);
    expect(screen.queryByText(/Failed to fetch/)).toBeNull();
  });

  const cases: [string, [unknown[], unknown][], Registration | undefined, string][] = [
    ['the balance', [[['payment-methods', 's1', 'y2025'], { methods: [] }]], undefined, SUMMARY_UNKNOWN_OFFLINE],
    ['the methods', [], row, METHODS_UNKNOWN_OFFLINE],
  ];
  it.each(cases)('says plainly when %s is not saved on this device', async (_name, saved, registration, text) => {
    noServer();
    openWith(savedCache(saved), registration ? { registration } : {});
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByText(/Failed to fetch|Une erreur/)).toBeNull();
  });
});

describe('CustomScheduleDialog', () => {
  const schedule = (totalFee: number) => ({
    totalFee,
    totalPaid: 0,
    classInstallments: [{ amount: totalFee, label: 'Tranche 1', dueDate: '2026-10-15' }],
    customInstallments: [],
    reason: null,
    hasCustomSchedule: false,
    setBy: null,
    setAt: null,
  });

  function openSchedule(client: QueryClient) {
    signInAs({ roles: ['ROLE_DIRECTOR'] });
    render(
      <QueryClientProvider client={client}>
        <CustomScheduleDialog open onOpenChange={vi.fn()} registrationId="r1" studentName="DOSSOU Awa" classroomName="6e A" />
      </QueryClientProvider>,
    );
  }

  it('fills the form from the fresh schedule, never from the saved one', async () => {
    const fresh = held(json(schedule(120000)));
    fakeServer({ 'GET /api/registrations/r1/schedule': fresh.reply });
    openSchedule(savedCache([[['registration-schedule', 'r1'], schedule(90000)]]));
    expect(await screen.findByText('Chargement')).toBeInTheDocument();
    fresh.release();
    expect(await screen.findByLabelText('Montant (FCFA)')).toHaveValue(120000);
    expect(screen.queryByText(/90\u202F000/)).toBeNull();
  });

  it.each([
    ['shows the saved schedule with a plain notice', true, 'Hors-ligne : chiffres enregistrés le 05/01/2026 14:30. Ils peuvent avoir changé depuis.'],
    ['says plainly that nothing is saved', false, DATA_UNKNOWN_OFFLINE],
  ])('without the server, %s', async (_name, saved, text) => {
    fakeServer({ 'GET /api/registrations/r1/schedule': new TypeError('Failed to fetch') });
    openSchedule(savedCache(saved ? [[['registration-schedule', 'r1'], schedule(90000)]] : []));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});
