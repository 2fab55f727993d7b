import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer, json } from '@/test/fakeServer';
import { recorded } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { selectedSchoolStore } from '@/core/context';
import { SummerCoursesPage } from './SummerCoursesPage';

vi.mock('@/shared/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }, toastError: vi.fn() }));

beforeEach(() => {
  localStorage.clear();
  selectedSchoolStore.reload();
});
afterEach(() => vi.unstubAllGlobals());

const period = { id: '7', startDate: '2027-07-05', endDate: '2027-08-20', defaultRegistrationFee: 5000 };

function open(path: string, withPeriod: boolean) {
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
    'GET /api/schools/1/summer-course-period': json(withPeriod ? { exists: true, period } : { exists: false, period: null }),
    'GET /api/summer-course-periods/7/classrooms': json({
      items: [{ id: '31', classroom: { id: '4', fullName: 'CM2' }, fee: null, registrationFee: null }],
    }),
    'GET /api/schools/1/classrooms': json({ items: [{ id: '4', fullName: 'CM2' }, { id: '5', fullName: 'Sixième A' }] }),
    'PATCH /api/summer-course-classrooms/31': json({ message: 'Frais mis à jour' }),
  });
  renderScreen(<SummerCoursesPage />, { path, route: '/cours-de-vacances', session: { roles: ['ROLE_DIRECTOR'] } });
  return server;
}

describe('SummerCoursesPage', () => {
  it('offers only the configuration tab while the year has no period, whatever the address asks', async () => {
    open('/cours-de-vacances?tab=timetables', false);
    expect(await screen.findByRole('button', { name: 'Enregistrer' })).toBeDisabled();
    expect(screen.getByRole('tab', { name: 'Configuration' })).toBeInTheDocument();
    expect(screen.queryByRole('tab', { name: 'Classes' })).not.toBeInTheDocument();
    expect(screen.queryByRole('tab', { name: 'Emplois du temps' })).not.toBeInTheDocument();
  });

  it('keeps "Mettre a jour" disabled on the stored values', async () => {
    open('/cours-de-vacances', true);
    const button = await screen.findByRole('button', { name: 'Mettre a jour' });
    await waitFor(() => expect(screen.getByLabelText('Date de debut *')).toHaveValue('2027-07-05'));
    expect(button).toBeDisabled();
  });

  it('shows unset fees as "Non defini" and "Par defaut", and saves an edit with Enter', async () => {
    const server = open('/cours-de-vacances?tab=classrooms', true);
    const row = (await screen.findByText('Non defini')).closest('tr')!;
    expect(row).toHaveTextContent('Par defaut');
    await userEvent.click(screen.getByRole('button', { name: 'Modifier' }));
    const fee = screen.getByPlaceholderText('Frais cours');
    expect(fee).toHaveFocus();
    await userEvent.type(fee, '15000{Enter}');
    await waitFor(() => expect(server.calls('PATCH /api/summer-course-classrooms/31')).toHaveLength(1));
    expect(JSON.parse(String(server.calls('PATCH /api/summer-course-classrooms/31')[0].body))).toEqual({ fee: 15000, registrationFee: null });
  });
});
