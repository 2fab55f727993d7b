import type { SygmefInvoiceOptions } from './payroll.types';

export const TAX_GROUP_LABELS: Record<string, string> = {
  A: 'A - Exonéré de TVA (0%)',
  B: 'B - TVA 18%',
  C: 'C - Exonéré de TVA (0%)',
  D: 'D - TVA 18%',
  E: 'E - TPS (0%)',
  F: 'F - Taxe spécifique (0%)',
};

export const FALLBACK_PAYMENT_TYPES = [
  { type: 'ESPECES', description: 'ESPECES' },
  { type: 'VIREMENT', description: 'VIREMENT' },
  { type: 'MOBILEMONEY', description: 'MOBILE MONEY' },
];

/** Tax groups offered: one per one-letter key of the answer, upper-cased, else the six of the table. */
export function taxGroupOptions(answer: SygmefInvoiceOptions | undefined): { value: string; label: string }[] {
  if (!answer?.taxGroups) return Object.entries(TAX_GROUP_LABELS).map(([value, label]) => ({ value, label }));
  return Object.entries(answer.taxGroups)
    .filter(([key]) => key.length === 1)
    .map(([key, rate]) => {
      const value = key.toUpperCase();
      return { value, label: TAX_GROUP_LABELS[value] ?? `${value} (${rate}%)` };
    });
}

export function paymentTypeOptions(answer: SygmefInvoiceOptions | undefined) {
  return answer?.paymentTypes?.length ? answer.paymentTypes : FALLBACK_PAYMENT_TYPES;
}

/** The body of a save: the IFU only while none is stored, the token only when typed. */
export function sygmefBody(form: Record<string, string>, enabled: boolean, ifuStored: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    sygmefEnabled: enabled,
    rccm: form.rccm ?? '',
    sygmefNim: form.sygmefNim ?? '',
    billingAddress: form.billingAddress ?? '',
    billingQuartier: form.billingQuartier ?? '',
    billingDomicile: form.billingDomicile ?? '',
    billingVille: form.billingVille ?? '',
  };
  if (!ifuStored) body.ifu = form.ifu ?? '';
  const token = (form.token ?? '').trim();
  if (token) body.sygmefToken = token;
  return body;
}
