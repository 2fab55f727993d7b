import { formatFcfa } from '@/shared/format';
import type { ScheduleInstallment } from './types';

/** One row of an instalment form: amounts are kept as typed text. */
export interface InstallmentRow {
  amount: string;
  label: string;
  dueDate: string;
}

export const defaultInstallmentLabel = (position: number) => `Tranche ${position}`;

/** Integer part of a typed amount; empty or unreadable text counts as 0. */
export function amountOf(text: string): number {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) ? n : 0;
}

export function sumRows(rows: { amount: string }[]): number {
  return rows.reduce((sum, row) => sum + amountOf(row.amount), 0);
}

export function rowFromInstallment(item: ScheduleInstallment, index: number): InstallmentRow {
  return {
    amount: item.amount ? String(item.amount) : '',
    label: item.label?.trim() ? item.label : defaultInstallmentLabel(index + 1),
    dueDate: item.dueDate ?? '',
  };
}

export function emptyRow(position: number): InstallmentRow {
  return { amount: '', label: defaultInstallmentLabel(position), dueDate: '' };
}

/** The rows a schedule opens with: the student's own, else the classroom's, else one empty "Tranche 1". */
export function initialScheduleRows(custom: ScheduleInstallment[] | undefined, fromClass: ScheduleInstallment[] | undefined): InstallmentRow[] {
  const source = custom?.length ? custom : fromClass?.length ? fromClass : [];
  return source.length ? source.map(rowFromInstallment) : [emptyRow(1)];
}

/** Rows from the classroom (the "reset" button). */
export function classRows(fromClass: ScheduleInstallment[] | undefined): InstallmentRow[] {
  return fromClass?.length ? fromClass.map(rowFromInstallment) : [emptyRow(1)];
}

/** Keeps the first k rows and appends empty ones labelled with their position. */
export function resizeRows<R>(rows: R[], count: number, make: (position: number) => R): R[] {
  const kept = rows.slice(0, count);
  for (let i = kept.length; i < count; i += 1) kept.push(make(i + 1));
  return kept;
}

/** The sum error of a schedule, or null when it may be saved (any sum passes when the fee is not positive). */
export function scheduleSumError(rows: InstallmentRow[], totalFee: number): string | null {
  const sum = sumRows(rows);
  if (totalFee > 0 && sum !== totalFee) {
    return `La somme des tranches (${formatFcfa(sum)}) doit être égale aux frais de l'élève (${formatFcfa(totalFee)}).`;
  }
  return null;
}

/** The body of a schedule save. */
export function scheduleBody(rows: InstallmentRow[], reason: string) {
  return {
    installments: rows.map((row, i) => ({
      amount: amountOf(row.amount),
      label: row.label.trim() ? row.label : defaultInstallmentLabel(i + 1),
      dueDate: row.dueDate || null,
    })),
    reason: reason.trim() || null,
  };
}

export const trancheCountLabel = (n: number) => `${n} tranche${n > 1 ? 's' : ''}`;
