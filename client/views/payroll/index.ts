// Pieces of the payroll screens that other areas use.
export { PayrollStatementStatusBadge } from './PayrollStatementStatusBadge';
export { SygmefSettingsCard } from './SygmefSettingsCard';
export { MONTHS } from './payrollRules';
export { payrollStatementQuery, payrollStatementsQuery } from './payroll.queries';
export type { PayrollStatement, PayrollStatementLine } from './payroll.types';
