import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  activateTeacherContract,
  cancelPayrollLinePayment,
  cancelPayrollTaxRemittance,
  changePayrollStatementStatus,
  createTeacherContract,
  deletePayrollStatement,
  deleteTeacherContract,
  excludePayrollSession,
  generateLineInvoice,
  getSygmefInvoiceOptions,
  getSygmefSettings,
  generatePayrollStatement,
  getPayrollLineDetails,
  getPayrollStatement,
  listPayrollStatements,
  listPayrollTaxRemittances,
  listTeacherContracts,
  listTeacherPayrollStatements,
  listTeacherPayrollYears,
  listTeacherSummerCoursePayrolls,
  payPayrollTaxRemittance,
  recordPayrollLinePayment,
  restorePayrollSession,
  reviewPayrollLineInvoice,
  setPayrollLineDeductions,
  setPayrollLineTaxExemption,
  terminateTeacherContract,
  updateSygmefSettings,
  updateTeacherContract,
  uploadLineInvoice,
} from './payroll.service';

export const payrollKeys = {
  contracts: (schoolId: string) => ['teacher-contracts', schoolId] as const,
  contractList: (schoolId: string, yearId?: string) => ['teacher-contracts', schoolId, yearId ?? ''] as const,
  statements: (schoolId: string) => ['payroll-statements', schoolId] as const,
  statementList: (schoolId: string, yearId?: string) => ['payroll-statements', schoolId, yearId ?? ''] as const,
  allStatements: () => ['payroll-statements'] as const,
  statement: (id: string) => ['payroll-statement', id] as const,
  allStatement: () => ['payroll-statement'] as const,
  lineDetails: (lineId: string) => ['payroll-line-details', lineId] as const,
  allLineDetails: () => ['payroll-line-details'] as const,
  remittances: (schoolId: string, yearId?: string) => ['payroll-tax-remittances', schoolId, yearId ?? ''] as const,
  allRemittances: () => ['payroll-tax-remittances'] as const,
  teacherYears: () => ['teacher-payroll-years'] as const,
  teacherStatements: (yearId: string) => ['teacher-payroll-statements', yearId] as const,
  allTeacherStatements: () => ['teacher-payroll-statements'] as const,
  teacherSummer: (yearId: string) => ['teacher-summer-course-payrolls', yearId] as const,
  sygmefSettings: () => ['sygmef-settings'] as const,
  sygmefOptions: () => ['sygmef-invoice-options'] as const,
};

/** Pay data is never shown stale and never kept on the device. */
const fresh = { staleTime: 0, gcTime: 0, meta: { persist: false } } as const;

export function teacherContractsQuery(schoolId: string, yearId?: string) {
  return queryOptions({ queryKey: payrollKeys.contractList(schoolId, yearId), queryFn: () => listTeacherContracts(schoolId, yearId) });
}
export function payrollStatementsQuery(schoolId: string, yearId?: string) {
  return queryOptions({ queryKey: payrollKeys.statementList(schoolId, yearId), queryFn: () => listPayrollStatements(schoolId, yearId), ...fresh });
}
export function payrollStatementQuery(id: string) {
  return queryOptions({ queryKey: payrollKeys.statement(id), queryFn: () => getPayrollStatement(id), ...fresh });
}
export function payrollLineDetailsQuery(lineId: string) {
  return queryOptions({ queryKey: payrollKeys.lineDetails(lineId), queryFn: () => getPayrollLineDetails(lineId), ...fresh });
}
export function payrollTaxRemittancesQuery(schoolId: string, yearId?: string) {
  return queryOptions({ queryKey: payrollKeys.remittances(schoolId, yearId), queryFn: () => listPayrollTaxRemittances(schoolId, yearId), ...fresh });
}
export function teacherPayrollYearsQuery() {
  return queryOptions({ queryKey: payrollKeys.teacherYears(), queryFn: listTeacherPayrollYears, ...fresh });
}
export function teacherPayrollStatementsQuery(yearId: string) {
  return queryOptions({ queryKey: payrollKeys.teacherStatements(yearId), queryFn: () => listTeacherPayrollStatements(yearId || undefined), ...fresh });
}
export function teacherSummerPayrollsQuery(yearId: string) {
  return queryOptions({ queryKey: payrollKeys.teacherSummer(yearId), queryFn: () => listTeacherSummerCoursePayrolls(yearId || undefined), ...fresh });
}

type Options<TData, TVars> = WriteOptions<TData, TVars>;

// Contracts: every write refreshes the school's contract list.
export function useCreateContract(schoolId: string, options?: Options<{ reference?: string }, Record<string, unknown>>) {
  return useWrite({ mutationFn: (body: Record<string, unknown>) => createTeacherContract(schoolId, body), refresh: () => [payrollKeys.contracts(schoolId)] }, options);
}
export function useUpdateContract(schoolId: string) {
  return useWrite({ mutationFn: ({ id, body }: { id: string; body: Record<string, unknown> }) => updateTeacherContract(id, body), refresh: () => [payrollKeys.contracts(schoolId)] });
}
export function useContractAction(schoolId: string) {
  return useWrite({
    mutationFn: ({ id, action, reason }: { id: string; action: 'activate' | 'terminate' | 'delete'; reason?: string }) =>
      action === 'activate' ? activateTeacherContract(id) : action === 'terminate' ? terminateTeacherContract(id, reason) : deleteTeacherContract(id),
    refresh: () => [payrollKeys.contracts(schoolId)],
  });
}

// Statements: every write refreshes the statements, the open statement and its lines' details.
const statementRefresh = () => [payrollKeys.allStatements(), payrollKeys.allStatement(), payrollKeys.allLineDetails(), payrollKeys.allRemittances()];

export function useGenerateStatement(schoolId: string) {
  return useWrite({ mutationFn: (month: number) => generatePayrollStatement(schoolId, month), refresh: statementRefresh });
}
export function useStatementStatus() {
  return useWrite({
    mutationFn: ({ id, action, body }: { id: string; action: 'validate' | 'cancel'; body: Record<string, unknown> }) => changePayrollStatementStatus(id, action, body),
    refresh: statementRefresh,
  });
}
export function useDeleteStatement() {
  return useWrite({ mutationFn: (id: string) => deletePayrollStatement(id), refresh: () => [payrollKeys.allStatements()] });
}
export function useExcludeSession() {
  return useWrite({
    mutationFn: ({ lineId, ...body }: { lineId: string; sessionId: string; sessionType: string; reason: string }) => excludePayrollSession(lineId, body),
    refresh: statementRefresh,
  });
}
export function useRestoreSession() {
  return useWrite({ mutationFn: (exclusionId: string) => restorePayrollSession(exclusionId), refresh: statementRefresh });
}
export function useTaxExemption() {
  return useWrite({ mutationFn: ({ lineId, taxExempt }: { lineId: string; taxExempt: boolean }) => setPayrollLineTaxExemption(lineId, taxExempt), refresh: statementRefresh });
}
export function useSetDeductions() {
  return useWrite({
    mutationFn: ({ lineId, deductions }: { lineId: string; deductions: { sourceId: string; amount: number }[] }) => setPayrollLineDeductions(lineId, deductions),
    refresh: statementRefresh,
  });
}
export function useReviewInvoice() {
  return useWrite({
    mutationFn: ({ lineId, body }: { lineId: string; body: { action: 'accept' } | { action: 'reject'; reason: string } }) => reviewPayrollLineInvoice(lineId, body),
    refresh: statementRefresh,
  });
}
export function useRecordPayment() {
  return useWrite({ mutationFn: ({ lineId, form }: { lineId: string; form: FormData }) => recordPayrollLinePayment(lineId, form), refresh: statementRefresh });
}
export function useCancelPayment() {
  return useWrite({ mutationFn: (paymentId: string) => cancelPayrollLinePayment(paymentId), refresh: statementRefresh });
}
export function usePayRemittance() {
  return useWrite({ mutationFn: ({ statementId, form }: { statementId: string; form: FormData }) => payPayrollTaxRemittance(statementId, form), refresh: statementRefresh });
}
export function useCancelRemittance() {
  return useWrite({ mutationFn: (remittanceId: string) => cancelPayrollTaxRemittance(remittanceId), refresh: statementRefresh });
}
export function useUploadInvoice() {
  return useWrite({ mutationFn: ({ lineId, file }: { lineId: string; file: File }) => uploadLineInvoice(lineId, file), refresh: () => [payrollKeys.allTeacherStatements()] });
}

export function sygmefSettingsQuery() {
  return queryOptions({ queryKey: payrollKeys.sygmefSettings(), queryFn: getSygmefSettings, meta: { persist: false } });
}
export function sygmefInvoiceOptionsQuery(enabled: boolean) {
  return queryOptions({ queryKey: payrollKeys.sygmefOptions(), queryFn: getSygmefInvoiceOptions, enabled });
}
export function useSaveSygmefSettings() {
  return useWrite({ mutationFn: (body: Record<string, unknown>) => updateSygmefSettings(body), refresh: () => [payrollKeys.sygmefSettings()] });
}
export function useGenerateInvoice() {
  return useWrite({
    mutationFn: ({ lineId, ...options }: { lineId: string; taxGroup: string; paymentType: string }) => generateLineInvoice(lineId, options),
    refresh: () => [payrollKeys.allTeacherStatements()],
  });
}
