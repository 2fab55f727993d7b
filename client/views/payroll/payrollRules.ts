import { formatAmount } from '@/shared/format';
import type { BadgeVariant } from '@/shared/ui';
import type { PayrollStatementLine, PayrollStatementStatus, TeacherContract, TeacherPayItem } from './payroll.types';

/** Pay screens: an amount that is absent or 0 reads "—", otherwise "150 000 F". */
export function payMoney(value: number | null | undefined): string {
  return !value ? '—' : formatAmount(value);
}

export const STATEMENT_BADGE: Record<PayrollStatementStatus, string> = {
  draft: 'border-slate-300 bg-slate-50 text-slate-700',
  validated: 'border-blue-300 bg-blue-50 text-blue-700',
  in_progress: 'border-amber-300 bg-amber-50 text-amber-700',
  paid: 'border-emerald-300 bg-emerald-50 text-emerald-700',
  cancelled: 'border-red-300 bg-red-50 text-red-700',
};

export const CONTRACT_BADGE: Record<TeacherContract['status'], BadgeVariant> = {
  draft: 'muted',
  active: 'default',
  terminated: 'danger',
  expired: 'outline',
};

/** "Selon affectations" for an hourly contract, "-" without salary, else "150 000 FCFA/mois". */
export function contractSalary(c: Pick<TeacherContract, 'type' | 'salary'>): string {
  if (c.type === 'vacataire') return 'Selon affectations';
  if (c.salary === null || c.salary === undefined) return '-';
  return `${formatAmount(c.salary).replace(/ F$/, '')} FCFA/mois`;
}

export const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];

export const PAYMENT_METHODS = [
  { value: 'cash', label: 'Espèces' },
  { value: 'bank_transfer', label: 'Virement bancaire' },
  { value: 'momo', label: 'Mobile Money' },
  { value: 'check', label: 'Chèque' },
];

export const REMITTANCE_METHODS = [
  { value: 'cash', label: 'Especes' },
  { value: 'bank_transfer', label: 'Virement bancaire' },
  { value: 'momo', label: 'Mobile Money' },
  { value: 'check', label: 'Cheque' },
];

export const payable = (status: PayrollStatementStatus) => status === 'validated' || status === 'in_progress';

export type LineAction = 'paid' | 'pay' | 'view-invoice' | 'rejected' | 'not-submitted' | 'invoice-only' | 'none';

/** An employee of the HR payroll, not a teacher: he submits no invoice and is paid on his salary alone. */
export const isEmployeeLine = (line: Pick<PayrollStatementLine, 'beneficiary'>) => line.beneficiary?.type === 'employee';

/** "1 bénéficiaire", "3 bénéficiaires": a statement's lines are teachers and employees alike. */
export function beneficiaryCount(n: number): string {
  return `${n} bénéficiaire${n > 1 ? 's' : ''}`;
}

/** The actions cell of a line, first matching case. */
export function lineAction(status: PayrollStatementStatus, line: PayrollStatementLine): LineAction {
  if (line.isFullyPaid) return 'paid';
  if (payable(status)) {
    if (line.invoiceStatus === 'accepted' || isEmployeeLine(line)) return 'pay';
    if (line.hasInvoice && line.invoiceStatus !== 'rejected') return 'view-invoice';
    if (line.invoiceStatus === 'rejected') return 'rejected';
    return 'not-submitted';
  }
  return line.invoiceFile ? 'invoice-only' : 'none';
}

/** Leading digits of a typed amount ("150abc" → 150), 0 when there are none. */
export function typedInteger(text: string): number {
  const n = parseInt(text, 10);
  return Number.isFinite(n) ? n : 0;
}

export function paymentAllowed(amountText: string, remaining: number, date: string, method: string): boolean {
  const n = typedInteger(amountText);
  return n > 0 && n <= remaining && !!date && !!method;
}

/** A line's paid share in percent for its bar (0 when the net is 0 or less). */
export function paidPercent(paid: number, net: number): number {
  return net > 0 ? Math.min(100, (paid / net) * 100) : 0;
}

/** The teacher's card asks for an invoice: not paid, and none sent or the one sent was rejected. */
export function invoiceNeeded(item: TeacherPayItem): boolean {
  return !item.isFullyPaid && item.status !== 'paid' && item.status !== 'cancelled' && (!item.hasInvoice || item.invoiceStatus === 'rejected');
}

/** The invoice state of a monthly card, or null. */
export function monthlyInvoiceState(item: TeacherPayItem): string | null {
  if (item.invoiceFile && item.invoiceStatus === 'pending') return 'En attente';
  if (item.invoiceFile && item.invoiceStatus === 'accepted') return 'Acceptée';
  if (item.invoiceStatus === 'rejected') return 'Rejetée';
  if (invoiceNeeded(item)) return 'Facture requise';
  return null;
}
