import '@/shared/list/jsdomStubs';
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ClassroomSelect } from './ClassroomSelect';

const classrooms = [
  { id: 'c1', fullName: 'Sixième A' },
  { id: 'c2', fullName: 'Première C' },
];

describe('ClassroomSelect', () => {
  it('lists the classes by full name and answers the id chosen', async () => {
    const chosen = vi.fn();
    render(<ClassroomSelect ariaLabel="Classe" placeholder="Choisir une classe..." classrooms={classrooms} value="" onValueChange={chosen} />);
    const trigger = screen.getByRole('combobox', { name: 'Classe' });
    expect(trigger).toHaveTextContent('Choisir une classe...');
    await userEvent.click(trigger);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Sixième A', 'Première C']);
    await userEvent.click(screen.getByRole('option', { name: 'Première C' }));
    expect(chosen).toHaveBeenCalledWith('c2');
  });

  it('shows the chosen class, and is named by its field label when no name is given', () => {
    render(
      <>
        <label htmlFor="reg-classroomId">Classe</label>
        <ClassroomSelect id="reg-classroomId" placeholder="Sélectionner une classe" classrooms={classrooms} value="c1" onValueChange={() => {}} invalid />
      </>,
    );
    const trigger = screen.getByRole('combobox', { name: 'Classe' });
    expect(trigger).toHaveTextContent('Sixième A');
    expect(trigger).toHaveAttribute('aria-invalid', 'true');
  });

  it('lists nothing while the classes load, and can be disabled', () => {
    render(<ClassroomSelect ariaLabel="Classe" placeholder="Sélectionner une classe" classrooms={undefined} value="" onValueChange={() => {}} disabled />);
    expect(screen.getByRole('combobox', { name: 'Classe' })).toBeDisabled();
  });
});
