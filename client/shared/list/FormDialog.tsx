import { useState, type FormEvent, type ReactNode } from 'react';
import { Alert, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, type DialogContentProps } from '@/shared/ui';
import { errorText } from './errors';

export interface FormDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  submitLabel: string;
  /** Text of the submit button while sending (default: the same text with a spinner). */
  busyLabel?: string;
  cancelLabel?: string;
  /** Text shown in the alert when the failure carries no message. */
  errorFallback: string;
  /**
   * Sends the form. Answer `false` to keep the dialog open without an error (a client-side check failed).
   * A thrown error is shown in the alert at the top of the dialog; the form keeps its values.
   */
  onSubmit: () => Promise<boolean | void>;
  /** Called whenever the dialog closes (cancel, cross, success): clear the form here. */
  onClosed?: () => void;
  /** Hides the submit button (a notice instead of a form). */
  hideSubmit?: boolean;
  submitDisabled?: boolean;
  /** A red submit button (a refusal, a removal). */
  destructive?: boolean;
  size?: DialogContentProps['size'];
  children: ReactNode;
}

/** A dialog holding a form: the server's message in an alert, the dialog locked while sending. */
export function FormDialog(props: FormDialogProps) {
  const { open, title, description, submitLabel, busyLabel, cancelLabel = 'Annuler', errorFallback, size = 'md' } = props;
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const close = (next: boolean) => {
    if (next) return props.onOpenChange(true);
    setError(null);
    props.onClosed?.();
    props.onOpenChange(false);
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    setError(null);
    setBusy(true);
    try {
      const result = await props.onSubmit();
      setBusy(false);
      if (result !== false) close(false);
    } catch (failure) {
      setBusy(false);
      setError(errorText(failure, errorFallback));
    }
  };

  return (
    <Dialog open={open} onOpenChange={close} busy={busy}>
      <DialogContent size={size}>
        <form onSubmit={submit} noValidate className="contents">
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
            {description && <DialogDescription>{description}</DialogDescription>}
          </DialogHeader>
          <DialogBody className="space-y-4">
            {error && <Alert variant="error">{error}</Alert>}
            {props.children}
          </DialogBody>
          <DialogFooter>
            <Button type="button" variant="outline" disabled={busy} onClick={() => close(false)}>
              {props.hideSubmit ? 'Fermer' : cancelLabel}
            </Button>
            {!props.hideSubmit && (
              <Button type="submit" variant={props.destructive ? 'destructive' : 'primary'} loading={busy && !busyLabel} disabled={busy || props.submitDisabled}>
                {busy && busyLabel ? busyLabel : submitLabel}
              </Button>
            )}
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
