import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { ReceiptButton } from './ReceiptButton';

const shown = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('sonner', () => ({ toast: shown, Toaster: () => null }));

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

describe('ReceiptButton', () => {
  it('tells in French that the receipt window was refused, and can be pressed again', async () => {
    fakeServer({ 'GET /api/payments/p1/receipt': new Response('%PDF-1.4', { headers: { 'Content-Type': 'application/pdf' } }) });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    renderScreen(<ReceiptButton paymentId="p1" status="completed" />, { session: { roles: ['ROLE_CASHIER'] } });
    await userEvent.click(screen.getByRole('button', { name: /Reçu/ }));
    await waitFor(() =>
      expect(shown.error).toHaveBeenCalledWith(
        "Le document n'a pas pu s'ouvrir dans une nouvelle fenêtre : autorisez les fenêtres pop-up pour Norbela, puis réessayez.",
        expect.anything(),
      ),
    );
    expect(open).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.getByRole('button', { name: /Reçu/ })).toBeEnabled());
  });
});
