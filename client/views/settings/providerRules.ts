import type { PaymentProvider } from './settings.types';

/** A switch saves at once when the provider needs no configuration or the server already holds it. */
export function switchSavesAtOnce(provider: Pick<PaymentProvider, 'configFields' | 'hasRequiredConfig'>): boolean {
  return Object.keys(provider.configFields ?? {}).length === 0 || provider.hasRequiredConfig;
}

export const visibleProviders = (providers: PaymentProvider[] | undefined) => (providers ?? []).filter((p) => !p.disabledGlobally);

/** Which card is expanded after a click on a header: at most one at a time. */
export const toggleExpanded = (current: string | null, clicked: string) => (current === clicked ? null : clicked);

export function bankAccountBody(v: { bankName: string; accountName: string; accountNumber: string; iban: string; bic: string }) {
  const body: { bankName: string; accountName: string; accountNumber: string; iban?: string; bic?: string } = {
    bankName: v.bankName.trim(),
    accountName: v.accountName.trim(),
    accountNumber: v.accountNumber.trim(),
  };
  if (v.iban.trim()) body.iban = v.iban.trim();
  if (v.bic.trim()) body.bic = v.bic.trim();
  return body.bankName && body.accountName && body.accountNumber ? body : null;
}
