import '@/shared/list/jsdomStubs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recordedReply } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { PaymentsTab } from './PaymentsTab';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', async () => {
  const real = await vi.importActual<typeof import('@/shared/toast')>('@/shared/toast');
  return { ...real, toast: toasts, toastError: (e: unknown, f: string) => toasts.error((e as Error)?.message || f) };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const providers = {
  providers: [
    { provider: 'kkiapay', label: 'KkiaPay', description: 'Mobile money', enabled: false, sandbox: true, config: {}, configFields: {}, hasRequiredConfig: true, disabledGlobally: false },
    { provider: 'fedapay', label: 'FedaPay', description: 'Cartes', enabled: false, sandbox: false, config: { publicKey: '' }, configFields: { secretKey: { label: 'Clé secrète', required: true, type: 'password', placeholder: 'sk_...' } }, hasRequiredConfig: false, disabledGlobally: false },
    { provider: 'old', label: 'Ancien', description: '', enabled: false, sandbox: false, config: {}, configFields: {}, hasRequiredConfig: true, disabledGlobally: true },
  ],
};

function open() {
  renderScreen(<PaymentsTab schoolId="s1" yearId="y1" school={{ id: 's1', name: 'Lauriers' } as never} />, { session: { roles: ['ROLE_DIRECTOR'] } });
}

describe('PaymentsTab', () => {
  it('puts the switch back and says why when the save is refused', async () => {
    const server = fakeServer({
      'GET /api/schools/s1/payment-providers': json(providers),
      'GET /api/schools/s1/bank-accounts': json({ items: [] }),
      'POST /api/schools/s1/payment-providers': json({ message: 'Configuration incomplète.' }, 422),
    });
    open();
    const toggle = await screen.findByRole('switch', { name: 'Activer KkiaPay' });
    expect(screen.queryByText('Ancien')).toBeNull();
    await userEvent.click(toggle);
    await waitFor(() => expect(server.calls('POST /api/schools/s1/payment-providers')).toHaveLength(1));
    await waitFor(() => expect(toggle).toHaveAttribute('data-state', 'unchecked'));
    expect(toasts.error).toHaveBeenCalledWith('Configuration incomplète.');
    expect(server.calls('POST')[0].headers.get('X-Idempotency-Key')).toBeTruthy();
  });

  it('waits for "Enregistrer" when required settings are missing, and masks secrets', async () => {
    const server = fakeServer({
      'GET /api/schools/s1/payment-providers': json(providers),
      'GET /api/schools/s1/bank-accounts': json({ items: [] }),
      'POST /api/schools/s1/payment-providers': recordedReply('payment-provider-save', {
        provider: 'fedapay',
        label: 'FedaPay',
        enabled: true,
        sandbox: false,
        config: { publicKey: '', secretKey: '' },
        configSet: { publicKey: false, secretKey: true },
        hasRequiredConfig: false,
      }),
    });
    open();
    await userEvent.click(await screen.findByRole('switch', { name: 'Activer FedaPay' }));
    expect(server.calls('POST')).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Déplier' }));
    const secret = screen.getByLabelText(/Clé secrète/);
    expect(secret).toHaveAttribute('type', 'password');
    await userEvent.type(secret, 'sk_live');
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(server.calls('POST')).toHaveLength(1));
    expect(JSON.parse(server.calls('POST')[0].body!)).toEqual({ provider: 'fedapay', enabled: true, config: { publicKey: '', secretKey: 'sk_live' }, sandbox: false });
    expect(toasts.success).toHaveBeenCalledWith('FedaPay mis a jour');
  });

  it('refuses a bank account with a blank required field', async () => {
    const server = fakeServer({ 'GET /api/schools/s1/payment-providers': json({ providers: [] }), 'GET /api/schools/s1/bank-accounts': json({ items: [] }) });
    open();
    expect(await screen.findByText('Aucun compte bancaire renseigne')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Ajouter un compte bancaire/ }));
    await userEvent.type(screen.getByLabelText(/Nom de la banque/), 'BOA');
    await userEvent.click(screen.getByRole('button', { name: 'Ajouter' }));
    expect(toasts.error).toHaveBeenCalledWith('Veuillez remplir les champs obligatoires');
    expect(server.calls('POST')).toHaveLength(0);
  });

  it('adds a bank account with its fields trimmed, without the blank optional ones, and empties the form', async () => {
    const account = { id: 'b1', bankName: 'BOA', accountName: 'École Les Lauriers', accountNumber: '0123', iban: 'BJ66', bic: null };
    const server = fakeServer({
      'GET /api/schools/s1/payment-providers': json({ providers: [] }),
      'GET /api/schools/s1/bank-accounts': [json({ items: [] }), json({ items: [account] })],
      'POST /api/schools/s1/bank-accounts': json({ account }, 201),
    });
    open();
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: /Ajouter un compte bancaire/ }));
    await user.type(screen.getByLabelText(/Nom de la banque/), ' BOA ');
    await user.type(screen.getByLabelText(/Titulaire du compte/), 'École Les Lauriers');
    await user.type(screen.getByLabelText(/Numero de compte/), '0123');
    await user.type(screen.getByLabelText(/IBAN/), ' BJ66 ');
    await user.click(screen.getByRole('button', { name: 'Ajouter' }));

    await waitFor(() => expect(server.calls('POST /api/schools/s1/bank-accounts')).toHaveLength(1));
    const [sent] = server.calls('POST /api/schools/s1/bank-accounts');
    expect(JSON.parse(sent.body!)).toEqual({ bankName: 'BOA', accountName: 'École Les Lauriers', accountNumber: '0123', iban: 'BJ66' });
    expect(toasts.success).toHaveBeenCalledWith('Compte bancaire ajoute');
    expect(await screen.findByText('Titulaire : École Les Lauriers')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Ajouter un compte bancaire/ }));
    expect(screen.getByLabelText(/Nom de la banque/)).toHaveValue('');
  });
});
