/** Narrow no-break space, the French thousands separator. */
export const NNBSP = '\u202F';

/** Groups an integer amount by thousands in the French style: 1250000 → "1 250 000". */
export function formatNumber(value: number | string | null | undefined): string {
  const n = typeof value === 'string' ? Number(value) : value;
  if (n === null || n === undefined || !Number.isFinite(n)) return '0';
  const rounded = Math.round(n);
  const digits = Math.abs(rounded).toString().replace(/\B(?=(\d{3})+(?!\d))/g, NNBSP);
  return rounded < 0 ? `-${digits}` : digits;
}

/** Amount followed by " F" (accounting and payroll screens). */
export function formatAmount(value: number | string | null | undefined): string {
  return `${formatNumber(value)} F`;
}

/** Amount followed by " FCFA" (enrolment, fees and cashier screens). */
export function formatFcfa(value: number | string | null | undefined): string {
  return `${formatNumber(value)} FCFA`;
}

/** Reads an amount typed by a person ("1 250 000", "1250000 F") as an integer, or null when there is none. */
export function parseAmount(text: string): number | null {
  const digits = text.replace(/[\s\u00A0\u202F]/g, '').replace(/F(CFA)?$/i, '');
  if (!/^-?\d+$/.test(digits)) return null;
  return Number(digits);
}
