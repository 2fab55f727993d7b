import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Banknote, Building2, FileCheck, Smartphone } from 'lucide-react';
import { formatFcfa, schoolToday } from '@/shared/format';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { DateInput, MoneyInput } from '@/shared/form';
import { Button, cn, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/shared/ui';
import { bankAccountsQuery, useEnrollPreRegistration, useRegisterPreRegistrationPayment } from './pre-registrations.queries';
import type { PreRegistration, PreRegistrationPaymentBody } from './pre-registrations.service';

interface DialogProps {
  schoolId: string;
  request: PreRegistration | null;
  onClose: () => void;
}

const classOf = (p: PreRegistration) => p.classroom?.fullName ?? p.requestedClassLabel;

export function EnrollPreRegistrationDialog(props: DialogProps) {
  if (!props.request) return null;
  return <EnrollDialog {...props} request={props.request} />;
}

function EnrollDialog({ schoolId, request: p, onClose }: DialogProps & { request: PreRegistration }) {
  const enroll = useEnrollPreRegistration(schoolId, p, {
    onSuccess: () => {
      toast.success('Inscription confirmee', { description: `${p.lastname} ${p.firstname} a ete inscrit(e) avec succes sans paiement.` });
      onClose();
    },
    onError: (failure) => toast.error('Erreur', { description: errorText(failure, 'Une erreur est survenue.') }),
  });
  const busy = enroll.isPending;
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Entrer en classe sans paiement</DialogTitle>
          <DialogDescription>
            Vous etes sur le point d'inscrire{' '}
            <strong>
              {p.lastname} {p.firstname}
            </strong>{' '}
            en <strong>{classOf(p)}</strong> sans aucun paiement.
          </DialogDescription>
        </DialogHeader>
        <DialogBody>
          <p className="rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-900">
            Cette action va creer l'inscription de l'eleve sans enregistrer de paiement. Un compte parent sera egalement cree si necessaire.
          </p>
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            Annuler
          </Button>
          <Button disabled={busy} onClick={() => enroll.mutate()}>
            {busy ? 'Inscription...' : "Confirmer l'inscription"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export const PAYMENT_METHODS = [
  { value: 'cash', label: 'Especes', Icon: Banknote },
  { value: 'check', label: 'Cheque', Icon: FileCheck },
  { value: 'bank_transfer', label: 'Virement bancaire', Icon: Building2 },
  { value: 'momo', label: 'Mobile Money', Icon: Smartphone },
] as const;

export interface PaymentForm {
  method: string;
  amount: string;
  payerName: string;
  bankAccountId: string;
  paymentDate: string;
  reference: string;
}

/** The integer part of the typed amount (0 when none). */
export function amountOf(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? n : 0;
}

/** The body of the payment: optional texts left out when empty, transfer and cheque details by method. */
export function paymentBody(form: PaymentForm): PreRegistrationPaymentBody {
  const body: PreRegistrationPaymentBody = { method: form.method, amount: amountOf(form.amount) };
  if (form.payerName.trim()) body.payerName = form.payerName.trim();
  if (form.method === 'bank_transfer') {
    if (form.reference.trim()) body.bankReference = form.reference.trim();
    if (form.bankAccountId) body.bankAccountId = form.bankAccountId;
    body.paymentDate = form.paymentDate;
  }
  if (form.method === 'check' && form.reference.trim()) body.bankReference = form.reference.trim();
  return body;
}

export function PreRegistrationPaymentDialog(props: DialogProps) {
  if (!props.request) return null;
  return <PaymentDialog {...props} request={props.request} />;
}

function PaymentDialog({ schoolId, request: p, onClose }: DialogProps & { request: PreRegistration }) {
  const today = schoolToday();
  const [form, setForm] = useState<PaymentForm>({ method: '', amount: '', payerName: '', bankAccountId: '', paymentDate: today, reference: '' });
  const set = (patch: Partial<PaymentForm>) => setForm((f) => ({ ...f, ...patch }));
  const accounts = useQuery({ ...bankAccountsQuery(schoolId), enabled: form.method === 'bank_transfer' });
  const pay = useRegisterPreRegistrationPayment(schoolId, p, {
    onSuccess: () => {
      toast.success('Paiement enregistre', { description: `Le paiement de ${p.lastname} ${p.firstname} a ete enregistre avec succes.` });
      onClose();
    },
    onError: (failure) => toast.error('Erreur', { description: errorText(failure, 'Une erreur est survenue.') }),
  });
  const busy = pay.isPending;
  const amount = amountOf(form.amount);
  const hasAccounts = (accounts.data?.length ?? 0) > 0;
  const methodLabel = PAYMENT_METHODS.find((m) => m.value === form.method)?.label ?? '';
  const ready = !!form.method && amount > 0 && !(form.method === 'bank_transfer' && hasAccounts && !form.bankAccountId);
  const submit = () => {
    if (amount <= 0) {
      toast.error('Le montant doit etre superieur a 0');
      return;
    }
    pay.mutate(paymentBody(form));
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent className="sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>Enregistrer un paiement</DialogTitle>
          <DialogDescription>
            Paiement pour l'inscription de{' '}
            <strong>
              {p.lastname} {p.firstname}
            </strong>{' '}
            en <strong>{classOf(p)}</strong>
          </DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-4">
          <div className="space-y-1.5">
            <Label>Mode de paiement</Label>
            <div className="grid grid-cols-2 gap-2" role="group" aria-label="Mode de paiement">
              {PAYMENT_METHODS.map((m) => (
                <button
                  key={m.value}
                  type="button"
                  aria-pressed={form.method === m.value}
                  onClick={() => set({ method: m.value, bankAccountId: '', reference: '' })}
                  className={cn(
                    'flex cursor-pointer items-center gap-2 rounded-lg border px-3 py-2 text-sm font-medium',
                    form.method === m.value ? 'border-brand bg-brand/5 text-brand' : 'border-slate-200 text-slate-700 hover:bg-slate-50',
                  )}
                >
                  <m.Icon aria-hidden className="size-4" />
                  {m.label}
                </button>
              ))}
            </div>
          </div>
          {form.method && (
            <>
              <div className="grid gap-3 sm:grid-cols-2">
                <div className="space-y-1.5">
                  <Label htmlFor="prereg-amount">Montant (FCFA) *</Label>
                  <MoneyInput id="prereg-amount" min={1} placeholder="Montant paye" value={form.amount} onValueChange={(typed) => set({ amount: typed })} />
                </div>
                <div className="space-y-1.5">
                  <Label htmlFor="prereg-payer">
                    Nom du payeur <span className="text-slate-400">(facultatif)</span>
                  </Label>
                  <Input id="prereg-payer" placeholder="Nom complet du payeur" value={form.payerName} onChange={(e) => set({ payerName: e.target.value })} />
                </div>
              </div>
              {form.method === 'bank_transfer' && (
                <>
                  {hasAccounts && (
                    <div className="space-y-1.5">
                      <Label>Compte bancaire *</Label>
                      <div className="grid gap-2" role="group" aria-label="Compte bancaire">
                        {accounts.data!.map((a) => (
                          <button
                            key={a.id}
                            type="button"
                            aria-pressed={form.bankAccountId === a.id}
                            onClick={() => set({ bankAccountId: a.id })}
                            className={cn(
                              'cursor-pointer rounded-lg border px-3 py-2 text-left text-sm',
                              form.bankAccountId === a.id ? 'border-brand bg-brand/5' : 'border-slate-200 hover:bg-slate-50',
                            )}
                          >
                            <p className="font-medium text-slate-900">{a.bankName}</p>
                            <p className="text-xs text-slate-500">
                              {a.accountName} — {a.accountNumber}
                            </p>
                          </button>
                        ))}
                      </div>
                    </div>
                  )}
                  <div className="grid gap-3 sm:grid-cols-2">
                    <div className="space-y-1.5">
                      <Label htmlFor="prereg-date">Date du paiement</Label>
                      <DateInput id="prereg-date" max={today} value={form.paymentDate} onValueChange={(typed) => set({ paymentDate: typed })} />
                    </div>
                    <div className="space-y-1.5">
                      <Label htmlFor="prereg-reference">Reference du virement</Label>
                      <Input id="prereg-reference" placeholder="Numero de reference" value={form.reference} onChange={(e) => set({ reference: e.target.value })} />
                    </div>
                  </div>
                </>
              )}
              {form.method === 'check' && (
                <div className="space-y-1.5">
                  <Label htmlFor="prereg-check">Numero du cheque</Label>
                  <Input id="prereg-check" placeholder="Numero du cheque" value={form.reference} onChange={(e) => set({ reference: e.target.value })} />
                </div>
              )}
              {amount > 0 && (
                <div className="rounded-lg border border-emerald-200 bg-emerald-50 p-3 text-sm text-emerald-900">
                  <p>
                    Paiement de <strong>{formatFcfa(amount)}</strong> par <strong>{methodLabel}</strong>
                  </p>
                  <p>Le paiement sera enregistre comme confirme. L'eleve sera inscrit(e) immediatement.</p>
                </div>
              )}
            </>
          )}
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            Annuler
          </Button>
          <Button disabled={!ready || busy} onClick={submit}>
            {busy ? 'Enregistrement...' : 'Enregistrer le paiement'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
