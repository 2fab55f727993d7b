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
  generateSummerCoursePayroll,
  getPayrollLineDetails,
  getPayrollStatement,
  getSummerCoursePayroll,
  listSummerCoursePayrolls,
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
import type { StatementKind } from './payroll.types';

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
  allTeacherSummer: () => ['teacher-summer-course-payrolls'] as const,
  summerStatements: (schoolId: string) => ['summer-course-payrolls', schoolId] as const,
  allSummerStatements: () => ['summer-course-payrolls'] as const,
  summerStatement: (id: string) => ['summer-course-payroll', id] as const,
  allSummerStatement: () => ['summer-course-payroll'] as const,
  summerLineDetails: (lineId: string) => ['summer-payroll-line-details', lineId] as const,
  allSummerLineDetails: () => ['summer-payroll-line-details'] as const,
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
export function payrollLineDetailsQuery(lineId: string, kind: StatementKind = 'monthly') {
  const queryKey = kind === 'summer' ? payrollKeys.summerLineDetails(lineId) : payrollKeys.lineDetails(lineId);
  return queryOptions({ queryKey, queryFn: () => getPayrollLineDetails(lineId, kind), ...fresh });
}
export function summerCoursePayrollsQuery(schoolId: string) {
  return queryOptions({ queryKey: payrollKeys.summerStatements(schoolId), queryFn: () => listSummerCoursePayrolls(schoolId), ...fresh });
}
export function summerCoursePayrollQuery(id: string) {
  return queryOptions({ queryKey: payrollKeys.summerStatement(id), queryFn: () => getSummerCoursePayroll(id), ...fresh });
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

// Statements: every write refreshes the statements, the open statement and its lines' details (of its kind).
const statementRefresh = () => [payrollKeys.allStatements(), payrollKeys.allStatement(), payrollKeys.allLineDetails(), payrollKeys.allRemittances()];
const summerRefresh = () => [payrollKeys.allSummerStatements(), payrollKeys.allSummerStatement(), payrollKeys.allSummerLineDetails()];
const refreshOf = (kind: StatementKind) => (kind === 'summer' ? summerRefresh : statementRefresh);

export function useGenerateSummerPayroll(schoolId: string) {
  return useWrite({ mutationFn: () => generateSummerCoursePayroll(schoolId), refresh: summerRefresh });
}

export function useGenerateStatement(schoolId: string) {
  return useWrite({ mutationFn: (month: number) => generatePayrollStatement(schoolId, month), refresh: statementRefresh });
}
export function useStatementStatus(kind: StatementKind = 'monthly') {
  return useWrite({
    mutationFn: ({ id, action, body }: { id: string; action: 'validate' | 'cancel'; body: Record<string, unknown> }) => changePayrollStatementStatus(id, action, body, kind),
    refresh: refreshOf(kind),
  });
}
export function useDeleteStatement(kind: StatementKind = 'monthly') {
  return useWrite({
    mutationFn: (id: string) => deletePayrollStatement(id, kind),
    refresh: () => [kind === 'summer' ? payrollKeys.allSummerStatements() : payrollKeys.allStatements()],
  });
}
export function useExcludeSession(kind: StatementKind = 'monthly') {
  return useWrite({
    mutationFn: ({ lineId, ...body }: { lineId: string; sessionId: string; sessionType: string; reason: string }) => excludePayrollSession(lineId, body, kind),
    refresh: refreshOf(kind),
  });
}
export function useRestoreSession(kind: StatementKind = 'monthly') {
  return useWrite({ mutationFn: (exclusionId: string) => restorePayrollSession(exclusionId, kind), refresh: refreshOf(kind) });
}
export function useTaxExemption(kind: StatementKind = 'monthly') {
  return useWrite({
    mutationFn: ({ lineId, taxExempt }: { lineId: string; taxExempt: boolean }) => setPayrollLineTaxExemption(lineId, taxExempt, kind),
    refresh: refreshOf(kind),
  });
}
export function useSetDeductions() {
  return useWrite({
    mutationFn: ({ lineId, deductions }: { lineId: string; deductions: { sourceId: string; amount: number }[] }) => setPayrollLineDeductions(lineId, deductions),
    refresh: statementRefresh,
  });
}
export function useReviewInvoice(kind: StatementKind = 'monthly') {
  return useWrite({
    mutationFn: ({ lineId, body }: { lineId: string; body: { action: 'accept' } | { action: 'reject'; reason: string } }) => reviewPayrollLineInvoice(lineId, body, kind),
    refresh: refreshOf(kind),
  });
}
export function useRecordPayment(kind: StatementKind = 'monthly') {
  return useWrite({ mutationFn: ({ lineId, form }: { lineId: string; form: FormData }) => recordPayrollLinePayment(lineId, form, kind), refresh: refreshOf(kind) });
}
export function useCancelPayment(kind: StatementKind = 'monthly') {
  return useWrite({ mutationFn: (paymentId: string) => cancelPayrollLinePayment(paymentId, kind), refresh: refreshOf(kind) });
}
export function usePayRemittance() {
  return useWrite({ mutationFn: ({ statementId, form }: { statementId: string; form: FormData }) => payPayrollTaxRemittance(statementId, form), refresh: statementRefresh });
}
export function useCancelRemittance() {
  return useWrite({ mutationFn: (remittanceId: string) => cancelPayrollTaxRemittance(remittanceId), refresh: statementRefresh });
}
// The teacher's invoices: each refreshes the list its line belongs to.
const teacherListOf = (kind: StatementKind) => () => [kind === 'summer' ? payrollKeys.allTeacherSummer() : payrollKeys.allTeacherStatements()];
export function useUploadInvoice(kind: StatementKind = 'monthly') {
  return useWrite({ mutationFn: ({ lineId, file }: { lineId: string; file: File }) => uploadLineInvoice(lineId, file, kind), refresh: teacherListOf(kind) });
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
export function useGenerateInvoice(kind: StatementKind = 'monthly') {
  return useWrite({
    mutationFn: ({ lineId, ...options }: { lineId: string; taxGroup: string; paymentType: string }) => generateLineInvoice(lineId, options, kind),
    refresh: teacherListOf(kind),
  });
}
