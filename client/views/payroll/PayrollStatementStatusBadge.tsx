import { cn } from '@/shared/ui';
import type { PayrollStatementStatus } from './payroll.types';
import { STATEMENT_BADGE } from './payrollRules';

/** Outlined badge of a pay statement's status, with the server's label. */
export function PayrollStatementStatusBadge({ status, label }: { status: PayrollStatementStatus; label: string }) {
  return <span className={cn('inline-flex items-center rounded-full border px-2.5 py-0.5 text-xs font-medium', STATEMENT_BADGE[status])}>{label}</span>;
}
