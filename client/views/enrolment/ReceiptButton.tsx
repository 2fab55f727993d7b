import { useState } from 'react';
import { Printer } from 'lucide-react';
import { Button } from '@/shared/ui';
import { toastError } from '@/shared/toast';
import { openReceipt } from './payments.service';

/** "Reçu" on a completed payment (opens the PDF in a new window), "—" on any other. */
export function ReceiptButton({ paymentId, status, openReceipt: open_ = openReceipt }: {
  paymentId: string;
  status: string;
  /** How the receipt is fetched (school-fee receipts unless said otherwise). */
  openReceipt?: (paymentId: string) => Promise<void>;
}) {
  const [loading, setLoading] = useState(false);
  if (status !== 'completed') return <span className="text-slate-400">—</span>;
  const open = async () => {
    setLoading(true);
    try {
      await open_(paymentId);
    } catch (error) {
      toastError(error, 'Impossible de générer le reçu.');
    } finally {
      setLoading(false);
    }
  };
  return (
    <Button variant="outline" size="sm" title="Imprimer le reçu" loading={loading} onClick={open}>
      {!loading && <Printer aria-hidden className="size-4" />}
      Reçu
    </Button>
  );
}
