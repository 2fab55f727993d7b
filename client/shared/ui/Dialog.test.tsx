import { describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Dialog, DialogContent, DialogTitle } from './Dialog';

function Harness({ busy, onChange }: { busy: boolean; onChange: (open: boolean) => void }) {
  const [open, setOpen] = useState(true);
  return (
    <Dialog
      open={open}
      busy={busy}
      onOpenChange={(next) => {
        onChange(next);
        setOpen(next);
      }}
    >
      <DialogContent aria-describedby={undefined}>
        <DialogTitle>Nouveau paiement</DialogTitle>
      </DialogContent>
    </Dialog>
  );
}

describe('Dialog', () => {
  it.each([
    [true, 'stays open'],
    [false, 'closes'],
  ])('with a running request = %s, Escape and the cross: %s', async (busy) => {
    const onChange = vi.fn();
    render(<Harness busy={busy} onChange={onChange} />);
    await userEvent.keyboard('{Escape}');
    if (busy) {
      await userEvent.click(screen.getByRole('button', { name: 'Fermer' }), { pointerEventsCheck: 0 });
      expect(screen.getByRole('dialog')).toBeInTheDocument();
      expect(onChange).not.toHaveBeenCalled();
    } else {
      expect(onChange).toHaveBeenCalledWith(false);
      expect(screen.queryByRole('dialog')).toBeNull();
    }
  });
});
