// Pieces of the accounting screens that other areas use.
export { AccountSelect } from './AccountSelect';
export { accountsQuery, beneficiariesQuery, directoryKeys } from './directory.queries';
export type { OperationAccount, PayrollBeneficiary } from './directory.types';
export { BeneficiarySelect, type BeneficiarySelectProps } from './BeneficiarySelect';
