/** Checks of the payment form; an empty result means it may be sent. */
export interface PaymentFormValues {
  amount: string;
  method: string;
}

export function readAmount(text: string): number {
  if (text.trim() === '') return 0;
  return Number.parseInt(text, 10);
}

export function paymentErrors(values: PaymentFormValues): { amount?: string; method?: string } {
  const errors: { amount?: string; method?: string } = {};
  const amount = readAmount(values.amount);
  if (Number.isNaN(amount)) errors.amount = 'Montant requis';
  else if (amount < 1) errors.amount = 'Le montant doit etre superieur a 0';
  if (!values.method) errors.method = 'Methode de paiement requise';
  return errors;
}

/** The direction list's page counters: only "Total paiements" covers every page. */
export function pageCounters(items: { status: string; amount: number }[], totalItems: number | undefined) {
  return {
    total: totalItems ?? 0,
    completed: items.filter((p) => p.status === 'completed').length,
    pending: items.filter((p) => p.status === 'pending').length,
    amount: items.filter((p) => p.status === 'completed').reduce((s, p) => s + (p.amount ?? 0), 0),
  };
}
