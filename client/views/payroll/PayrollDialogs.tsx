import { useState } from 'react';
import { uploadUrl } from '@/core/api';
import { schoolToday } from '@/shared/format';
import { FormDialog } from '@/shared/list';
import { DateInput, MoneyInput } from '@/shared/form';
import { Button, Dialog, DialogBody, DialogContent, DialogHeader, DialogTitle, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { useExcludeSession, useRecordPayment, useReviewInvoice, useSetDeductions, useStatementStatus } from './payroll.queries';
import type { PayrollLineSession, PayrollStatementLine } from './payroll.types';
import { PAYMENT_METHODS, isEmployeeLine, payMoney, paymentAllowed, typedInteger } from './payrollRules';
import { formatAmount } from '@/shared/format';

const lineName = (line: PayrollStatementLine) => line.beneficiary?.name ?? line.teacher.fullname;

function Choice({ id, label, value, onChange, options }: { id: string; label: string; value: string; onChange: (v: string) => void; options: { value: string; label: string }[] }) {
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Select value={value || undefined} onValueChange={onChange}>
        <SelectTrigger id={id} aria-label={label}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {options.map((o) => (
            <SelectItem key={o.value} value={o.value}>
              {o.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

/** "Enregistrer un paiement" of one line, as a multipart form with its files. */
export function PaymentDialog({ line, onClose }: { line: PayrollStatementLine | null; onClose: () => void }) {
  const [amount, setAmount] = useState('');
  const [date, setDate] = useState(schoolToday());
  const [method, setMethod] = useState('cash');
  const [files, setFiles] = useState<File[]>([]);
  const record = useRecordPayment();
  const remaining = line?.remainingAmount ?? 0;
  const shown = amount === '' && line ? String(remaining) : amount;
  return (
    <FormDialog
      open={!!line}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => {
        setAmount('');
        setDate(schoolToday());
        setMethod('cash');
        setFiles([]);
      }}
      title="Enregistrer un paiement"
      submitLabel="Enregistrer le paiement"
      busyLabel="..."
      errorFallback="Erreur lors de l'enregistrement du paiement"
      submitDisabled={!paymentAllowed(shown, remaining, date, method)}
      onSubmit={async () => {
        if (!line) return;
        const form = new FormData();
        form.append('amount', String(typedInteger(shown)));
        form.append('paidAt', date);
        form.append('paymentMethod', method);
        for (const f of files) form.append('attachments[]', f);
        const answer = await record.mutateAsync({ lineId: line.id, form });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      {line && (
        <div className="space-y-1 rounded-lg bg-slate-50 p-3 text-sm">
          <p>
            {isEmployeeLine(line) ? 'Employé' : 'Enseignant'} : {lineName(line)}
          </p>
          <p>Restant dû : {formatAmount(remaining)}</p>
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="pay-amount">Montant</Label>
        <MoneyInput id="pay-amount" min={1} max={remaining} value={shown} onValueChange={setAmount} />
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="pay-date">Date de paiement</Label>
        <DateInput id="pay-date" value={date} onValueChange={setDate} />
      </div>
      <Choice id="pay-method" label="Méthode de paiement" value={method} onChange={setMethod} options={PAYMENT_METHODS} />
      <div className="space-y-1.5">
        <Label htmlFor="pay-files">Pièces justificatives (optionnel)</Label>
        <Input id="pay-files" type="file" multiple onChange={(e) => setFiles([...(e.target.files ?? [])])} />
      </div>
    </FormDialog>
  );
}

/** "Exclure une séance": a reason is required. */
export function ExcludeDialog({ lineId, session, onClose }: { lineId: string; session: PayrollLineSession | null; onClose: () => void }) {
  const [reason, setReason] = useState('');
  const exclude = useExcludeSession();
  return (
    <FormDialog
      open={!!session}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setReason('')}
      title="Exclure une séance"
      submitLabel="Confirmer l'exclusion"
      errorFallback="Erreur lors de l'exclusion"
      destructive
      submitDisabled={!reason.trim()}
      onSubmit={async () => {
        if (!session) return;
        const answer = await exclude.mutateAsync({ lineId, sessionId: session.id, sessionType: session.type, reason: reason.trim() });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      {session && (
        <p className="text-sm text-slate-700">
          Séance du {session.date} — {session.course} ({session.startTime} - {session.endTime})
        </p>
      )}
      <Textarea aria-label="Raison" value={reason} onChange={(e) => setReason(e.target.value)} placeholder="Raison de l'exclusion..." />
    </FormDialog>
  );
}

/** "Déductions — {beneficiary}": the amount taken this month from each source; 0 postpones. */
export function DeductionsDialog({ line, onClose }: { line: PayrollStatementLine | null; onClose: () => void }) {
  const [values, setValues] = useState<Record<string, string>>({});
  const save = useSetDeductions();
  const adjustable = (line?.deductions ?? []).filter((d) => d.sourceId);
  const valueOf = (id: string, fallback: number) => values[id] ?? String(fallback);
  const read = (text: string) => Math.max(0, typedInteger(text));
  const total = adjustable.reduce((sum, d) => sum + read(valueOf(d.id, d.amount)), 0);
  return (
    <FormDialog
      open={!!line}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setValues({})}
      title={`Déductions — ${line ? lineName(line) : ''}`}
      description="Ajustez le montant prélevé ce mois (tranche partielle) ou mettez à 0 pour reporter. Le solde restant est conservé pour les mois suivants."
      submitLabel="Enregistrer"
      errorFallback="Mise à jour impossible"
      submitDisabled={adjustable.length === 0}
      onSubmit={async () => {
        if (!line) return;
        const deductions = adjustable.map((d) => ({ sourceId: d.sourceId!, amount: read(valueOf(d.id, d.amount)) }));
        const answer = await save.mutateAsync({ lineId: line.id, deductions });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      {adjustable.length === 0 && <p className="text-sm text-slate-500">Aucune déduction proposée pour cette ligne.</p>}
      {adjustable.map((d) => (
        <div key={d.id} className="flex items-center gap-3 rounded-lg border border-slate-200 p-3">
          <div className="flex-1 text-sm">
            <p className="font-medium">{d.sourceTypeLabel}</p>
            <p className="text-xs text-slate-500">
              {d.sourceLabel ?? '—'} · total {payMoney(d.sourceTotal)}
            </p>
          </div>
          <MoneyInput
            aria-label={d.sourceTypeLabel}
            className="w-32"
            max={d.sourceTotal}
            value={valueOf(d.id, d.amount)}
            onValueChange={(typed) => setValues({ ...values, [d.id]: typed })}
          />
          <Button type="button" size="sm" variant="outline" title="Reporter (mettre à 0)" onClick={() => setValues({ ...values, [d.id]: '0' })}>
            0
          </Button>
        </div>
      ))}
      <p className="text-sm font-medium">Total déduit ce mois : {payMoney(total)}</p>
    </FormDialog>
  );
}

/** "Facture de {teacher}": the file, and accept or reject while it is not accepted. */
export function InvoiceReviewDialog({ line, onClose }: { line: PayrollStatementLine | null; onClose: () => void }) {
  const [rejecting, setRejecting] = useState(false);
  const [reason, setReason] = useState('');
  const review = useReviewInvoice();
  const url = line?.invoiceFile ? uploadUrl(`payroll/${line.invoiceFile}`) : '';
  const decide = async (body: { action: 'accept' } | { action: 'reject'; reason: string }) => {
    if (!line) return;
    try {
      const answer = await review.mutateAsync({ lineId: line.id, body });
      if (answer?.message) toast.success(answer.message);
      close();
    } catch {
      toast.error(body.action === 'accept' ? "Erreur lors de l'acceptation" : 'Erreur lors du rejet');
    }
  };
  const close = () => {
    setRejecting(false);
    setReason('');
    onClose();
  };
  return (
    <Dialog open={!!line} onOpenChange={(open) => !open && close()}>
      <DialogContent size="lg">
        <DialogHeader>
          <DialogTitle>Facture de {line ? lineName(line) : ''}</DialogTitle>
        </DialogHeader>
        <DialogBody className="space-y-3">
          {url && <iframe title="Facture" src={url} className="h-96 w-full rounded border" />}
          {url && (
            <a className="text-sm text-brand underline" href={url} download={line?.invoiceFile ?? undefined}>
              Télécharger la facture
            </a>
          )}
          {line && line.invoiceStatus !== 'accepted' && !rejecting && (
            <div className="flex justify-end gap-2">
              <Button variant="outline" onClick={() => setRejecting(true)}>
                Rejeter
              </Button>
              <Button loading={review.isPending} onClick={() => decide({ action: 'accept' })}>
                Accepter
              </Button>
            </div>
          )}
          {rejecting && (
            <div className="space-y-2">
              <Label htmlFor="reject-reason">Motif du rejet</Label>
              <Textarea id="reject-reason" value={reason} onChange={(e) => setReason(e.target.value)} placeholder="Indiquez la raison du rejet..." />
              <div className="flex justify-end gap-2">
                <Button variant="outline" onClick={() => setRejecting(false)}>
                  Retour
                </Button>
                <Button variant="destructive" disabled={!reason.trim()} loading={review.isPending} onClick={() => decide({ action: 'reject', reason: reason.trim() })}>
                  Confirmer le rejet
                </Button>
              </div>
            </div>
          )}
        </DialogBody>
      </DialogContent>
    </Dialog>
  );
}

/** "Valider l'état de salaire" with its date, or "Annuler l'état de salaire" with its date and reason. */
export function StatusDialog({ statementId, action, onClose }: { statementId: string; action: 'validate' | 'cancel' | null; onClose: () => void }) {
  const [date, setDate] = useState(schoolToday());
  const [notes, setNotes] = useState('');
  const change = useStatementStatus();
  const validate = action === 'validate';
  return (
    <FormDialog
      open={!!action}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => {
        setDate(schoolToday());
        setNotes('');
      }}
      title={validate ? "Valider l'état de salaire" : "Annuler l'état de salaire"}
      description={validate ? "Cette action est irréversible. L'état ne pourra plus être supprimé après validation." : 'Cette action est irréversible.'}
      submitLabel={validate ? 'Confirmer la validation' : "Confirmer l'annulation"}
      cancelLabel={validate ? undefined : 'Retour'}
      busyLabel="..."
      destructive={!validate}
      errorFallback={validate ? 'Erreur lors de la validation' : "Erreur lors de l'annulation"}
      submitDisabled={!date}
      onSubmit={async () => {
        const body: Record<string, unknown> = validate ? { validatedAt: date } : { cancelledAt: date };
        if (!validate && notes.trim()) body.notes = notes.trim();
        const answer = await change.mutateAsync({ id: statementId, action: validate ? 'validate' : 'cancel', body });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      <div className="space-y-1.5">
        <Label htmlFor="status-date">{validate ? 'Date de validation' : "Date d'annulation"}</Label>
        <DateInput id="status-date" value={date} onValueChange={setDate} />
      </div>
      {!validate && (
        <div className="space-y-1.5">
          <Label htmlFor="status-notes">Motif (optionnel)</Label>
          <Textarea id="status-notes" value={notes} onChange={(e) => setNotes(e.target.value)} placeholder="Raison de l'annulation..." />
        </div>
      )}
    </FormDialog>
  );
}
