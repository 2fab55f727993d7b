import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { isNetworkFailure } from '@/core/api';
import { OfflineUnavailable, SavedFiguresNotice, useFreshAnswer } from '@/core/offline';
import { MoneyInput } from '@/shared/form';
import { FieldError, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Spinner, Alert, Button } from '@/shared/ui';
import { FormDialog, errorText, money } from '@/shared/list';
import { formatNumber } from '@/shared/format';
import { toast } from '@/shared/toast';
import { paymentMethodsQuery, paymentSummaryQuery, useCreatePayment } from './enrolment.queries';
import { paymentErrors, readAmount } from './paymentRules';
import { PaymentSummaryCard } from './PaymentSummaryCard';
import { summaryOfRegistration } from './deskOffline';
import type { PaymentSummaryFigures, Registration } from './types';

export interface CreatePaymentDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  registrationId: string;
  schoolId: string;
  studentName?: string;
  classroomName?: string;
  /** The registration as the student search found it: its year, and its figures when the server cannot be reached. */
  registration?: Registration & { savedAt?: number };
  /** Runs after a recorded (or queued) payment, with the new summary when the server answered. */
  onSuccess?: (summary: PaymentSummaryFigures | undefined) => void;
}

const empty = { amount: '', method: '', payer: '', reference: '' };

export const SUMMARY_UNKNOWN_OFFLINE =
  "Le solde de cette inscription n'est pas enregistré sur cet appareil : le paiement pourra être enregistré au retour de la connexion.";
export const METHODS_UNKNOWN_OFFLINE = "Les modes de paiement ne sont pas enregistrés sur cet appareil : ils s'afficheront au retour de la connexion.";

export function CreatePaymentDialog(props: CreatePaymentDialogProps) {
  const { open, registrationId } = props;
  return open ? <PaymentForm {...props} key={registrationId} /> : null;
}

function PaymentForm({ open, onOpenChange, registrationId, schoolId, studentName, classroomName, registration, onSuccess }: CreatePaymentDialogProps) {
  const create = useCreatePayment(registrationId, studentName);
  const summaryQuery = useQuery({ ...paymentSummaryQuery(registrationId), enabled: open });
  // The figures asked for at opening, never older ones meanwhile; without the server, the saved ones.
  const fresh = useFreshAnswer(summaryQuery);
  const fromRow = fresh.offline && !summaryQuery.data?.summary && registration ? summaryOfRegistration(registration) : undefined;
  const summary = fresh.waiting ? undefined : (summaryQuery.data?.summary ?? fromRow);
  const savedAt = summaryQuery.data?.summary ? fresh.savedAt : registration?.savedAt;
  // The methods of the registration's own year: the server checks the payment against that year's settings.
  const yearId = summaryQuery.data?.registration?.yearId ?? registration?.yearId;
  const methods = useQuery({ ...paymentMethodsQuery(schoolId, yearId), enabled: open && (Boolean(yearId) || summaryQuery.isSuccess) });
  const [values, setValues] = useState(empty);
  const [errors, setErrors] = useState<{ amount?: string; method?: string }>({});
  const set = (key: keyof typeof empty) => (value: string) => setValues((v) => ({ ...v, [key]: value }));

  const submit = async () => {
    const found = paymentErrors(values);
    setErrors(found);
    if (found.amount || found.method) return false;
    const answer = await create.mutateAsync({ amount: readAmount(values.amount), method: values.method, payer: values.payer, reference: values.reference });
    if (answer?.payment) toast.success('Paiement enregistre', { description: `Paiement de ${formatNumber(answer.payment.amount)} FCFA cree avec succes.` });
    onSuccess?.(answer?.summary);
  };

  const loading = fresh.waiting || (!summary && summaryQuery.isFetching);
  const settled = summary?.isFullyPaid === true;
  const noMethods = methods.data !== undefined && methods.data.length === 0;
  const methodsUnknown = methods.data === undefined && (fresh.offline || (methods.isError && isNetworkFailure(methods.error)));

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => {
        setValues(empty);
        setErrors({});
      }}
      title="Nouveau paiement"
      description="Enregistrer un paiement pour cette inscription."
      submitLabel="Enregistrer le paiement"
      errorFallback="Erreur lors de la creation du paiement"
      onSubmit={submit}
      hideSubmit={settled}
      submitDisabled={loading || !summary}
      size="lg"
    >
      {loading ? (
        <div className="flex justify-center py-10">
          <Spinner size="lg" label="Chargement" />
        </div>
      ) : !summary ? (
        fresh.offline ? (
          <OfflineUnavailable>{SUMMARY_UNKNOWN_OFFLINE}</OfflineUnavailable>
        ) : (
          <Alert variant="error">{errorText(summaryQuery.error, "Une erreur s'est produite")}</Alert>
        )
      ) : settled ? (
        <>
          {fresh.offline && <SavedFiguresNotice savedAt={savedAt} />}
          <Alert variant="success">Cette inscription est deja soldee. Aucun paiement supplementaire n'est necessaire.</Alert>
        </>
      ) : (
        <div className="space-y-4">
          {fresh.offline && <SavedFiguresNotice savedAt={savedAt} />}
          <PaymentSummaryCard summary={summary} studentName={studentName} classroomName={classroomName} />
          <div className="space-y-1.5">
            <Label htmlFor="payment-amount" required>
              Montant
            </Label>
            <div className="flex gap-2">
              <MoneyInput
                id="payment-amount"
                placeholder="0"
                value={values.amount}
                aria-invalid={Boolean(errors.amount)}
                aria-describedby="payment-amount-help"
                onValueChange={(typed) => set('amount')(typed)}
              />
              {(summary.remaining ?? 0) > 0 && (
                <Button type="button" variant="secondary" className="shrink-0" onClick={() => set('amount')(String(summary.remaining))}>
                  Solde ({money(summary.remaining)})
                </Button>
              )}
            </div>
            <p id="payment-amount-help" className="text-xs text-slate-500">
              Montant en FCFA
            </p>
            <FieldError id="payment-amount-error" message={errors.amount} />
          </div>
          <div className="space-y-1.5">
            <Label htmlFor="payment-method" required>
              Methode de paiement
            </Label>
            <Select value={values.method || undefined} onValueChange={set('method')} disabled={methods.data === undefined}>
              <SelectTrigger id="payment-method" aria-invalid={Boolean(errors.method)}>
                <SelectValue placeholder="Selectionner une methode" />
              </SelectTrigger>
              <SelectContent>
                {(methods.data ?? []).map((m) => (
                  <SelectItem key={m.method} value={m.method}>
                    {m.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            {methodsUnknown && <p className="text-sm text-amber-800">{METHODS_UNKNOWN_OFFLINE}</p>}
            {noMethods && (
              <p className="text-sm text-red-600">
                Aucun mode de paiement disponible. Activez « Suivi comptable » dans Parametres &gt; Inscriptions pour encaisser les scolarites.
              </p>
            )}
            <FieldError id="payment-method-error" message={errors.method} />
          </div>
          <div className="grid gap-4 sm:grid-cols-2">
            <div className="space-y-1.5">
              <Label htmlFor="payment-payer">Paye par</Label>
              <Input id="payment-payer" placeholder="Nom du payeur (optionnel)" value={values.payer} onChange={(e) => set('payer')(e.target.value)} />
            </div>
            <div className="space-y-1.5">
              <Label htmlFor="payment-reference">Reference externe</Label>
              <Input id="payment-reference" placeholder="Reference du recu ou transaction" value={values.reference} onChange={(e) => set('reference')(e.target.value)} />
              <p className="text-xs text-slate-500">Numero de transaction ou reference du recu</p>
            </div>
          </div>
        </div>
      )}
    </FormDialog>
  );
}
