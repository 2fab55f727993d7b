import { useState } from 'react';
import { Field } from '@/shared/form';
import { errorText } from '@/shared/list';
import { Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';

export interface CancelDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title?: string;
  description?: string;
  /** Sends the cancellation with the trimmed reason; answers the server's message. */
  onConfirm: (reason: string) => Promise<{ message?: string } | undefined>;
}

export const CANCEL_DESCRIPTION = "Cette opération sera marquée comme annulée. Le décaissement associé (le cas échéant) sera également annulé.";

/** Cancels an HR operation with a required reason; the reason is forgotten when the dialog closes. */
export function CancelDialog({ open, onOpenChange, title = "Annuler l'opération", description = CANCEL_DESCRIPTION, onConfirm }: CancelDialogProps) {
  const [reason, setReason] = useState('');
  const [pending, setPending] = useState(false);
  const close = (next: boolean) => {
    if (pending) return;
    if (!next) setReason('');
    onOpenChange(next);
  };
  const confirm = async () => {
    setPending(true);
    try {
      const answer = await onConfirm(reason.trim());
      if (answer?.message) toast.success(answer.message);
      setPending(false);
      setReason('');
      onOpenChange(false);
    } catch (e) {
      setPending(false);
      toast.error(errorText(e, 'Annulation impossible'));
    }
  };
  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <DialogBody>
          <Field id="cancel-reason" label="Motif d'annulation" required>
            <Textarea id="cancel-reason" rows={3} value={reason} onChange={(e) => setReason(e.target.value)} placeholder="Expliquez la raison de l'annulation…" />
          </Field>
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" onClick={() => close(false)} disabled={pending}>
            Retour
          </Button>
          <Button variant="destructive" onClick={() => void confirm()} disabled={!reason.trim() || pending}>
            Confirmer l'annulation
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
