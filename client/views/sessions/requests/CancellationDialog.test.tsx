import '@/shared/list/jsdomStubs';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderScreen } from '@/shared/testing/renderScreen';
import { CancellationDialog, cancellationForm } from './CancellationDialog';
import type { WeekSlot } from './requestRules';

afterEach(() => vi.unstubAllGlobals());

const slot = (id: string, dayOfWeek: number, course: string, start: string): WeekSlot => ({
  id,
  dayOfWeek,
  startTime: start,
  endTime: `${String(Number(start.slice(0, 2)) + 1).padStart(2, '0')}:00`,
  course: { id: course, name: course },
  classroom: { id: 'c', fullName: 'Troisième A' },
});
const slots = [slot('sat', 6, 'Physique', '08:00'), slot('mon', 1, 'Chimie', '10:00'), slot('sat2', 6, 'SVT', '11:00')];

function Harness() {
  const [form, setForm] = useState(() => cancellationForm(null));
  return <CancellationDialog membershipId="m1" slots={slots} editing={null} form={form} onFormChange={setForm} onClose={() => undefined} />;
}

describe('the cancellation form', () => {
  it('offers the chosen date’s slots only, and empties a slot the new date no longer offers', async () => {
    const user = userEvent.setup();
    renderScreen(<Harness />);
    const date = screen.getByLabelText(/^Date/);
    fireEvent.change(date, { target: { value: '2099-01-03' } }); // a Saturday
    await user.click(screen.getByRole('combobox', { name: 'Séance à annuler' }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Physique · Troisième A (08:00 - 09:00)', 'SVT · Troisième A (11:00 - 12:00)']);
    await user.click(screen.getByRole('option', { name: /Physique/ }));
    expect(screen.getByRole('combobox', { name: 'Séance à annuler' })).toHaveTextContent('Physique');

    fireEvent.change(date, { target: { value: '2099-01-10' } }); // the next Saturday keeps it
    expect(screen.getByRole('combobox', { name: 'Séance à annuler' })).toHaveTextContent('Physique');
    fireEvent.change(date, { target: { value: '2099-01-05' } }); // a Monday
    expect(screen.getByRole('combobox', { name: 'Séance à annuler' })).toHaveTextContent('Sélectionner la séance');
    fireEvent.change(date, { target: { value: '2099-01-06' } }); // a Tuesday: none
    expect(screen.getByText('Aucune séance planifiée ce jour-là.')).toBeInTheDocument();
  });

  it('refuses a date before the school’s today before asking the server', async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    const user = userEvent.setup();
    renderScreen(<Harness />);
    fireEvent.change(screen.getByLabelText(/^Date/), { target: { value: '2020-01-04' } });
    await user.click(screen.getByRole('button', { name: 'Envoyer' }));
    expect(await screen.findByText('La date ne peut pas être dans le passé')).toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
