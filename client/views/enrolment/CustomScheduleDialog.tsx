import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { RotateCcw } from 'lucide-react';
import { DateInput, MoneyInput } from '@/shared/form';
import { Alert, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Spinner, Textarea, cn } from '@/shared/ui';
import { OfflineUnavailable, SavedFiguresNotice, useFreshAnswer } from '@/core/offline';
import { errorText, money } from '@/shared/list';
import { formatDate } from '@/shared/format';
import { toast } from '@/shared/toast';
import { registrationScheduleQuery, useSaveRegistrationSchedule } from './enrolment.queries';
import { classRows, defaultInstallmentLabel, emptyRow, initialScheduleRows, resizeRows, scheduleBody, scheduleSumError, sumRows, trancheCountLabel, type InstallmentRow } from './scheduleRules';

export interface CustomScheduleDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  registrationId: string;
  studentName?: string;
  classroomName?: string;
}

export function CustomScheduleDialog(props: CustomScheduleDialogProps) {
  const [busy, setBusy] = useState(false);
  const description = `${props.studentName ? `${props.studentName} — ` : ''}${props.classroomName ?? ''}. Ces échéances remplacent le calendrier de la classe pour les rappels de paiement de cet élève.`;
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange} busy={busy}>
      <DialogContent size="xl">
        <DialogHeader>
          <DialogTitle>Échéancier personnalisé (moratoire)</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {props.open && <ScheduleForm registrationId={props.registrationId} busy={busy} setBusy={setBusy} close={() => props.onOpenChange(false)} />}
      </DialogContent>
    </Dialog>
  );
}

function ScheduleForm({ registrationId, busy, setBusy, close }: { registrationId: string; busy: boolean; setBusy: (b: boolean) => void; close: () => void }) {
  const saveSchedule = useSaveRegistrationSchedule(registrationId);
  const schedule = useQuery(registrationScheduleQuery(registrationId));
  // The schedule asked for at opening fills the form, never an older one; without the server, the saved one.
  const fresh = useFreshAnswer(schedule);
  const [rows, setRows] = useState<InstallmentRow[] | null>(null);
  const [reason, setReason] = useState('');
  const [error, setError] = useState<string | null>(null);
  const data = fresh.waiting ? undefined : schedule.data;

  useEffect(() => {
    if (data && rows === null) {
      setRows(initialScheduleRows(data.customInstallments, data.classInstallments));
      setReason(data.reason ?? '');
    }
  }, [data, rows]);

  if (fresh.waiting || (!data && schedule.isFetching) || (data && rows === null)) {
    return (
      <DialogBody className="flex justify-center py-12">
        <Spinner size="lg" label="Chargement" />
      </DialogBody>
    );
  }
  if (!data || !rows) {
    return (
      <DialogBody>
        {fresh.offline ? <OfflineUnavailable /> : <Alert variant="error">{errorText(schedule.error, "Une erreur s'est produite")}</Alert>}
      </DialogBody>
    );
  }

  const sum = sumRows(rows);
  const mismatch = data.totalFee > 0 && sum !== data.totalFee;
  const setRow = (index: number, change: Partial<InstallmentRow>) => setRows((r) => r!.map((row, i) => (i === index ? { ...row, ...change } : row)));

  const send = async (body: ReturnType<typeof scheduleBody> | { installments: null; reason: string | null }, fallback: string) => {
    setError(null);
    setBusy(true);
    try {
      const answer = await saveSchedule.mutateAsync(body);
      toast.success(answer?.message || fallback);
      setBusy(false);
      close();
    } catch (failure) {
      setBusy(false);
      setError(errorText(failure, "Une erreur s'est produite"));
    }
  };

  const save = () => {
    const sumError = scheduleSumError(rows, data.totalFee);
    if (sumError) {
      setError(sumError);
      return;
    }
    void send(scheduleBody(rows, reason), 'Échéancier enregistré');
  };

  return (
    <>
      <DialogBody className="space-y-5">
        {error && <Alert variant="error">{error}</Alert>}
        {fresh.offline && <SavedFiguresNotice savedAt={fresh.savedAt} />}
        <div className="grid grid-cols-3 gap-3">
          <Box label="Frais" value={money(data.totalFee)} />
          <Box label="Déjà payé" value={money(data.totalPaid)} className="text-emerald-600" />
          <Box label="Total tranches" value={money(sum)} className={mismatch ? 'text-red-600' : 'text-brand'} />
        </div>
        <div className="flex flex-wrap items-end justify-between gap-3">
          <div className="space-y-1.5">
            <Label htmlFor="schedule-count">Nombre de tranches</Label>
            <Select value={String(rows.length)} onValueChange={(v) => setRows((r) => resizeRows(r!, Number(v), emptyRow))}>
              <SelectTrigger id="schedule-count" className="w-44">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {[1, 2, 3, 4, 5, 6].map((n) => (
                  <SelectItem key={n} value={String(n)}>
                    {trancheCountLabel(n)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <Button variant="outline" disabled={busy} onClick={() => setRows(classRows(data.classInstallments))}>
            <RotateCcw aria-hidden className="size-4" />
            Réinitialiser depuis la classe
          </Button>
        </div>
        <div className="space-y-2">
          {rows.map((row, i) => (
            <div key={i} className="grid gap-3 rounded-lg border border-slate-200 p-3 sm:grid-cols-3">
              <div className="space-y-1">
                <Label htmlFor={`schedule-label-${i}`}>Libellé</Label>
                <Input id={`schedule-label-${i}`} placeholder={defaultInstallmentLabel(i + 1)} value={row.label} onChange={(e) => setRow(i, { label: e.target.value })} />
              </div>
              <div className="space-y-1">
                <Label htmlFor={`schedule-amount-${i}`}>Montant (FCFA)</Label>
                <MoneyInput id={`schedule-amount-${i}`} placeholder="0" value={row.amount} onValueChange={(typed) => setRow(i, { amount: typed })} />
              </div>
              <div className="space-y-1">
                <Label htmlFor={`schedule-date-${i}`}>Échéance</Label>
                <DateInput id={`schedule-date-${i}`} value={row.dueDate} onValueChange={(typed) => setRow(i, { dueDate: typed })} />
              </div>
            </div>
          ))}
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="schedule-reason">Motif du moratoire</Label>
          <Textarea id="schedule-reason" rows={2} placeholder="Ex. : demande du parent pour un étalement des paiements" value={reason} onChange={(e) => setReason(e.target.value)} />
        </div>
        {data.hasCustomSchedule && data.setBy && (
          <p className="text-sm text-slate-500">
            Moratoire accordé par {data.setBy}
            {data.setAt ? ` le ${formatDate(data.setAt)}` : ''}.
          </p>
        )}
      </DialogBody>
      <DialogFooter className="sm:justify-between">
        <div>
          {data.hasCustomSchedule && (
            <Button
              variant="outline"
              className="border-red-300 text-red-600 hover:bg-red-50"
              disabled={busy}
              onClick={() => void send({ installments: null, reason: reason.trim() || null }, 'Échéancier personnalisé supprimé')}
            >
              Supprimer le moratoire
            </Button>
          )}
        </div>
        <div className="flex gap-2">
          <Button variant="outline" disabled={busy} onClick={close}>
            Annuler
          </Button>
          <Button disabled={busy} loading={busy} onClick={save}>
            Enregistrer
          </Button>
        </div>
      </DialogFooter>
    </>
  );
}

function Box({ label, value, className }: { label: string; value: string; className?: string }) {
  return (
    <div className="rounded-lg bg-slate-50 p-3">
      <p className="text-xs font-medium text-slate-500">{label}</p>
      <p className={cn('mt-1 text-base font-bold tabular-nums text-slate-900', className)}>{value}</p>
    </div>
  );
}
