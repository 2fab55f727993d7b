import '@/shared/list/jsdomStubs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { signInAs } from '@/shared/testing/renderScreen';
import { DATA_UNKNOWN_OFFLINE } from '@/core/offline';
import { CashierPaymentsPage } from './CashierPaymentsPage';
import { SelectRegistrationDialog } from './SelectRegistrationDialog';
import { NO_KNOWN_STUDENTS } from './deskOffline';
import type { Registration } from './types';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

const SAVED_AT = Date.parse('2026-01-05T14:30:00+01:00');
const down = () => new TypeError('Failed to fetch');

beforeEach(() => setOnline(true));
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function cache(entries: [unknown[], unknown][] = []) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity } } });
  for (const [key, data] of entries) client.setQueryData(key, data, { updatedAt: SAVED_AT });
  return client;
}

function show(client: QueryClient, ui: React.ReactNode) {
  signInAs({ roles: ['ROLE_CASHIER'] });
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={['/caisse/scolarites']}>{ui}</MemoryRouter>
    </QueryClientProvider>,
  );
}

const registration = (id: string, fullname: string, remaining: number, classroom = { id: 'c6', fullName: '6e A', level: '6e' }): Registration => ({
  id,
  yearId: 'y1',
  student: { fullname, idNumber: `MAT-${id}`, educmasterNumber: null },
  classroom,
  fees: 100000,
  totalPaid: 100000 - remaining,
  remaining,
  progress: null,
  status: 'active',
  hasCustomSchedule: false,
});

const desk = {
  hasAccess: true,
  school: { id: 's1', name: 'Collège Les Lauriers' },
  availableSchools: [{ id: 's1', name: 'Collège Les Lauriers' }],
  items: [],
  stats: { today: { amount: 45000, count: 3 }, month: { amount: 90000, count: 6 }, year: { amount: 900000, count: 60 }, pendingCount: 0 },
  view: { totalItems: 0, totalPages: 1 },
};

describe('cash desk without the server', () => {
  const years = { items: [{ id: 'y1', startYear: 2026, endYear: 2027, inProgress: true }] };

  it('never calls a failed request a refusal of access: nothing saved is said plainly', async () => {
    fakeServer({ 'GET /api/academic-years': down(), 'GET /api/cashier/payments': down() });
    show(cache(), <CashierPaymentsPage />);
    expect(await screen.findByText(DATA_UNKNOWN_OFFLINE)).toBeInTheDocument();
    expect(screen.queryByText('Accès refusé')).toBeNull();
  });

  it('shows the takings saved on this device, with the time they were received', async () => {
    fakeServer({ 'GET /api/academic-years': down(), 'GET /api/cashier/payments': down(), 'GET /api/schools/s1': down() });
    show(
      cache([
        [['academic-years'], years],
        [['cashier-payments', undefined, undefined, undefined, undefined, undefined, 1], desk],
        [['cashier-payments', undefined, 'y1', undefined, undefined, undefined, 1], desk],
      ]),
      <CashierPaymentsPage />,
    );
    expect(await screen.findByText('Hors-ligne : chiffres enregistrés le 05/01/2026 14:30. Ils peuvent avoir changé depuis.')).toBeInTheDocument();
    expect(screen.getByText('Collège Les Lauriers')).toBeInTheDocument();
    expect(screen.getByText(/^45.000 FCFA$/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Enregistrer une scolarité' })).toBeEnabled();
    expect(screen.queryByText('Accès refusé')).toBeNull();
  });

  it('a refusal from the server is still a refusal', async () => {
    fakeServer({ 'GET /api/academic-years': json(years), 'GET /api/cashier/payments': json({ hasAccess: false, message: "Vous n'avez pas de caisse." }) });
    show(cache(), <CashierPaymentsPage />);
    expect(await screen.findByText("Vous n'avez pas de caisse.")).toBeInTheDocument();
    expect(screen.getByText('Accès refusé')).toBeInTheDocument();
  });
});

describe('finding a student without the server', () => {
  const saved: [unknown[], unknown][] = [
    [['classrooms', 's1', 'all'], { items: [{ id: 'c6', fullName: '6e A', level: '6e' }, { id: 'c5', fullName: '5e B', level: '5e' }] }],
    [['payment-registration-index', 's1', 'y1'], { items: [registration('r1', 'DOSSOU Awa', 25000), registration('r2', 'HOUNSOU Élodie', 0, { id: 'c5', fullName: '5e B', level: '5e' })] }],
    // A search answer received later than the list: its balance wins.
    [['payment-registration-search', 's1', 'y1', '', '', 'dos', 1], { items: [registration('r1', 'DOSSOU Awa', 15000)] }],
  ];

  const typeSearch = (text: string) => fireEvent.change(screen.getByRole('searchbox'), { target: { value: text } });

  function search(client: QueryClient, onSelect = vi.fn()) {
    fakeServer({ 'GET /api/schools/s1/classrooms': down(), 'GET /api/schools/s1/registrations': down() });
    show(client, <SelectRegistrationDialog open onOpenChange={vi.fn()} schoolId="s1" yearId="y1" onSelect={onSelect} />);
    return onSelect;
  }

  it.each([
    ['the system reports no network', false],
    ['the server does not answer', true],
  ])('searches the students saved on this device when %s', async (_name, systemOnline) => {
    setOnline(systemOnline);
    const client = cache(saved);
    client.setQueryData(saved[2][0], saved[2][1], { updatedAt: SAVED_AT + 60_000 });
    const onSelect = search(client);
    typeSearch('elodie');
    const found = await screen.findByRole('button', { name: /HOUNSOU Élodie/ });
    expect(within(found).getByText('Soldé')).toBeInTheDocument();
    expect(screen.getByText(/^Hors-ligne : recherche parmi les 2 élèves enregistrés sur cet appareil/)).toBeInTheDocument();

    typeSearch('MAT-r1');
    await userEvent.click(await screen.findByRole('button', { name: /DOSSOU Awa.*Reste 15\u202F000/ }));
    expect(onSelect).toHaveBeenCalledWith(expect.objectContaining({ id: 'r1', yearId: 'y1', remaining: 15000 }));
  });

  it('says when no saved student matches', async () => {
    setOnline(false);
    search(cache(saved));
    typeSearch('zinsou');
    expect(await screen.findByText('Aucun élève trouvé parmi ceux enregistrés sur cet appareil.')).toBeInTheDocument();
  });

  it('says when no student of the year is saved on this device', async () => {
    setOnline(false);
    search(cache(saved.slice(0, 1)));
    typeSearch('dossou');
    expect(await screen.findByText(NO_KNOWN_STUDENTS)).toBeInTheDocument();
    expect(screen.queryByText('Aucun élève trouvé.')).toBeNull();
  });
});
