// Pieces of the payroll screens that other areas use.
export { PayrollStatementStatusBadge } from './PayrollStatementStatusBadge';
export { SygmefSettingsCard } from './SygmefSettingsCard';
