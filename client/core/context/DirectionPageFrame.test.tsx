import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import '@/shared/list/jsdomStubs';
import { DateCell } from '@/shared/list';
import { schoolTimeZone } from '@/shared/format';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { DirectionPageFrame } from './DirectionPageFrame';
import { selectedSchoolStore } from './selectedSchool.store';

const years = [
  { id: 'y1', label: '2025-2026', startYear: 2025, endYear: 2026, inProgress: false },
  { id: 'y2', label: '2026-2027', startYear: 2026, endYear: 2027, inProgress: true },
];
const dashboard = {
  hasAccess: true,
  school: { id: '1', name: 'Complexe Scolaire Les Lauriers' },
  availableSchools: [{ id: '1', name: 'Complexe Scolaire Les Lauriers' }],
};

beforeEach(() => {
  localStorage.clear();
  selectedSchoolStore.reload();
  schoolTimeZone.set(null);
});
afterEach(() => vi.unstubAllGlobals());

const frame = (props: Partial<Parameters<typeof DirectionPageFrame>[0]> = {}) => (
  <DirectionPageFrame label="Inscriptions" {...props}>
    {(ctx) => <p>{`école ${ctx.schoolId} année ${ctx.yearId ?? 'aucune'}`}</p>}
  </DirectionPageFrame>
);

describe('DirectionPageFrame', () => {
  it('gives the view the school and the year in progress, under the header card', async () => {
    fakeServer({ 'GET /api/dashboard/director': json(dashboard), 'GET /api/academic-years': json({ items: years }) });
    renderScreen(frame(), { path: '/inscriptions' });
    expect(await screen.findByText('école 1 année y2')).toBeInTheDocument();
    expect(screen.getByText('Inscriptions')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Complexe Scolaire Les Lauriers' })).toBeInTheDocument();
    expect(screen.queryByLabelText('École')).toBeNull();
  });

  it('loads no year when the list is empty', async () => {
    fakeServer({ 'GET /api/dashboard/director': json(dashboard), 'GET /api/academic-years': json({ items: [] }) });
    renderScreen(frame(), { path: '/inscriptions' });
    expect(await screen.findByText('école 1 année aucune')).toBeInTheDocument();
  });

  it.each([
    [json({ hasAccess: false, message: "Vous n'avez pas accès à l'espace de direction." }), "Vous n'avez pas accès à l'espace de direction."],
    [json({ message: 'Panne' }, 500), 'Réservé à la direction.'],
  ])('shows only the access alert when the school cannot be used', async (reply, text) => {
    fakeServer({ 'GET /api/dashboard/director': reply, 'GET /api/academic-years': json({ items: years }) });
    renderScreen(frame({ deniedTitle: 'Acces refuse', deniedText: 'Réservé à la direction.' }), { path: '/inscriptions' });
    expect(await screen.findByText('Acces refuse')).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryByText(/^école/)).toBeNull();
  });
});

describe('dates of a direction view', () => {
  const computerZone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'America/Los_Angeles';
  });
  afterAll(() => {
    process.env.TZ = computerZone;
  });

  it('follow the clock of the school shown, also after a change of school', async () => {
    const schools = [
      { id: '1', name: 'Les Lauriers', timezone: 'Africa/Porto-Novo' },
      { id: '2', name: 'École du Pacifique', timezone: 'Pacific/Kiritimati' },
    ];
    const answerFor = (id: string) => ({ hasAccess: true, school: schools.find((s) => s.id === id), availableSchools: schools.map(({ id, name }) => ({ id, name })) });
    fakeServer({
      'GET /api/dashboard/director': (req) => json(answerFor(new URL(req.url, 'http://x').searchParams.get('schoolId') ?? '1')),
      'GET /api/academic-years': json({ items: years }),
    });
    renderScreen(
      <DirectionPageFrame label="Paiements">{() => <DateCell value="2026-03-05T13:06:00Z" withTime />}</DirectionPageFrame>,
      { path: '/paiements' },
    );
    expect(await screen.findByText('05/03/2026 14:06')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('combobox', { name: 'École' }));
    await userEvent.click(await screen.findByRole('option', { name: /École du Pacifique/ }));
    expect(await screen.findByText('06/03/2026 03:06')).toBeInTheDocument();
  });
});
