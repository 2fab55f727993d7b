import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ApiError } from '@/core/api';
import { CancelDialog } from './CancelDialog';

function setup(onConfirm: (reason: string) => Promise<{ message?: string } | undefined>) {
  const onOpenChange = vi.fn();
  render(<CancelDialog open onOpenChange={onOpenChange} title="Annuler le prêt" onConfirm={onConfirm} />);
  return { onOpenChange, reason: screen.getByLabelText(/Motif d'annulation/), confirm: screen.getByRole('button', { name: "Confirmer l'annulation" }) };
}

describe('CancelDialog', () => {
  it('needs a reason that is not only spaces, and sends it trimmed', async () => {
    const onConfirm = vi.fn().mockResolvedValue({ message: 'Prêt annulé.' });
    const { onOpenChange, reason, confirm } = setup(onConfirm);
    expect(confirm).toBeDisabled();
    await userEvent.type(reason, '   ');
    expect(confirm).toBeDisabled();
    await userEvent.type(reason, 'Erreur de saisie  ');
    await userEvent.click(confirm);
    expect(onConfirm).toHaveBeenCalledWith('Erreur de saisie');
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
  });

  it('stays open with its reason when the server refuses', async () => {
    const onConfirm = vi.fn().mockRejectedValue(new ApiError('Cette opération est déjà annulée.', 409));
    const { onOpenChange, reason, confirm } = setup(onConfirm);
    await userEvent.type(reason, 'Doublon');
    await userEvent.click(confirm);
    await waitFor(() => expect(onConfirm).toHaveBeenCalled());
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(reason).toHaveValue('Doublon');
  });
});
