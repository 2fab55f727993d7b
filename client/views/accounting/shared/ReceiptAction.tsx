import { Printer } from 'lucide-react';
import { useState } from 'react';
import { apiClient, openDocument } from '@/core/api';
import { toastError } from '@/shared/toast';
import { Button } from '@/shared/ui';

/** Fetches a receipt (a PDF) with the session and opens it in a new window. */
export async function openReceiptPdf(path: string): Promise<void> {
  openDocument(await apiClient.document(path, { accept: 'application/pdf' }));
}

/** "Imprimer le reçu" on a row: the PDF in a new window, or the server's message. */
export function ReceiptAction({ path }: { path: string }) {
  const [loading, setLoading] = useState(false);
  const open = async () => {
    setLoading(true);
    try {
      await openReceiptPdf(path);
    } catch (error) {
      toastError(error, "Impossible d'ouvrir le reçu");
    } finally {
      setLoading(false);
    }
  };
  return (
    <Button type="button" variant="ghost" size="icon-sm" title="Imprimer le reçu" aria-label="Imprimer le reçu" loading={loading} onClick={() => void open()}>
      {!loading && <Printer aria-hidden className="size-4" />}
    </Button>
  );
}
