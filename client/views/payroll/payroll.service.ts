import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type {
  PayrollLineDetails,
  PayrollStatement,
  PayrollStatementSummary,
  PayrollYear,
  StatementKind,
  SummerCoursePayroll,
  SummerCoursePayrollSummary,
  SygmefInvoiceOptions,
  TaxRemittanceOverview,
  TeacherSygmefSettings,
  TeacherContract,
  TeacherPayItem,
} from './payroll.types';

const id = encodeURIComponent;
type Message = { message?: string };

/** Monthly and summer-course statements share their operations; each kind has its own paths. */
const PATHS: Record<StatementKind, { statement: string; line: string; payment: string; exclusion: string }> = {
  monthly: {
    statement: '/api/payroll-statements',
    line: '/api/payroll-statement-lines',
    payment: '/api/payroll-line-payments',
    exclusion: '/api/payroll-session-exclusions',
  },
  summer: {
    statement: '/api/summer-course-payrolls',
    line: '/api/summer-course-payroll-lines',
    payment: '/api/summer-course-payroll-payments',
    exclusion: '/api/summer-course-payroll-session-exclusions',
  },
};

// Teacher contracts.
export function listTeacherContracts(schoolId: string, yearId?: string): Promise<{ items: TeacherContract[]; year?: { label: string } }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/teacher-contracts${listQuery({ yearId })}`);
}
export function createTeacherContract(schoolId: string, body: Record<string, unknown>): Promise<{ reference?: string }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/teacher-contracts`, body, { offlineDescription: "Création d'un contrat" });
}
export function updateTeacherContract(contractId: string, body: Record<string, unknown>): Promise<Message> {
  return apiClient.patch(`/api/teacher-contracts/${id(contractId)}`, body, { offlineDescription: "Modification d'un contrat" });
}
export function deleteTeacherContract(contractId: string): Promise<Message> {
  return apiClient.delete(`/api/teacher-contracts/${id(contractId)}`, { offlineDescription: "Suppression d'un contrat" });
}
export function activateTeacherContract(contractId: string): Promise<Message> {
  return apiClient.post(`/api/teacher-contracts/${id(contractId)}/activate`, undefined, { offlineDescription: "Activation d'un contrat" });
}
export function terminateTeacherContract(contractId: string, reason?: string): Promise<Message> {
  return apiClient.post(`/api/teacher-contracts/${id(contractId)}/terminate`, reason ? { reason } : {}, { offlineDescription: "Résiliation d'un contrat" });
}

// Pay statements.
export function listPayrollStatements(schoolId: string, yearId?: string): Promise<{ items: PayrollStatementSummary[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/payroll-statements${listQuery({ yearId })}`);
}
export function getPayrollStatement(statementId: string): Promise<PayrollStatement> {
  return apiClient.get(`/api/payroll-statements/${id(statementId)}`);
}
export function generatePayrollStatement(schoolId: string, month: number): Promise<Message> {
  return apiClient.post(`/api/schools/${id(schoolId)}/payroll-statements/generate`, { month }, { offlineDescription: "Génération d'un état de salaire" });
}
export function changePayrollStatementStatus(statementId: string, action: 'validate' | 'cancel', body: Record<string, unknown>, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.patch(`${PATHS[kind].statement}/${id(statementId)}/${action}`, body, { offlineDescription: "Changement d'état d'un état de salaire" });
}
export function deletePayrollStatement(statementId: string, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.delete(`${PATHS[kind].statement}/${id(statementId)}`, { offlineDescription: "Suppression d'un état de salaire" });
}
export function getPayrollLineDetails(lineId: string, kind: StatementKind = 'monthly'): Promise<PayrollLineDetails> {
  return apiClient.get(`${PATHS[kind].line}/${id(lineId)}/details`);
}
export function recordPayrollLinePayment(lineId: string, form: FormData, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.post(`${PATHS[kind].line}/${id(lineId)}/payments`, form);
}
export function cancelPayrollLinePayment(paymentId: string, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.patch(`${PATHS[kind].payment}/${id(paymentId)}/cancel`, undefined, { offlineDescription: "Annulation d'un paiement" });
}
/** A summer exclusion names the session alone: its sessions are all class sessions. */
export function excludePayrollSession(lineId: string, body: { sessionId: string; sessionType: string; reason: string }, kind: StatementKind = 'monthly'): Promise<Message> {
  const sent = kind === 'summer' ? { sessionId: body.sessionId, reason: body.reason } : body;
  return apiClient.post(`${PATHS[kind].line}/${id(lineId)}/exclude-session`, sent, { offlineDescription: "Exclusion d'une séance" });
}
export function restorePayrollSession(exclusionId: string, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.delete(`${PATHS[kind].exclusion}/${id(exclusionId)}`, { offlineDescription: "Réintégration d'une séance" });
}
export function setPayrollLineTaxExemption(lineId: string, taxExempt: boolean, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.patch(`${PATHS[kind].line}/${id(lineId)}/tax-exemption`, { taxExempt }, { offlineDescription: 'Exemption de retenue' });
}
export function setPayrollLineDeductions(lineId: string, deductions: { sourceId: string; amount: number }[]): Promise<Message> {
  return apiClient.patch(`/api/payroll-statement-lines/${id(lineId)}/deductions`, { deductions }, { offlineDescription: 'Ajustement des déductions' });
}
export function reviewPayrollLineInvoice(lineId: string, body: { action: 'accept' } | { action: 'reject'; reason: string }, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.patch(`${PATHS[kind].line}/${id(lineId)}/invoice/review`, body, { offlineDescription: "Vérification d'une facture" });
}

// Summer-course statements (one per summer period); their other operations take the kind 'summer'.
export function listSummerCoursePayrolls(schoolId: string): Promise<{ items: SummerCoursePayrollSummary[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/summer-course-payrolls`);
}
export function getSummerCoursePayroll(statementId: string): Promise<SummerCoursePayroll> {
  return apiClient.get(`/api/summer-course-payrolls/${id(statementId)}`);
}
export function generateSummerCoursePayroll(schoolId: string): Promise<Message> {
  return apiClient.post(`/api/schools/${id(schoolId)}/summer-course-payroll/generate`, {}, { offlineDescription: "Génération de l'état de salaire vacances" });
}

// Tax remittances.
export function listPayrollTaxRemittances(schoolId: string, yearId?: string): Promise<TaxRemittanceOverview> {
  return apiClient.get(`/api/schools/${id(schoolId)}/payroll-tax-remittances${listQuery({ yearId })}`);
}
export function payPayrollTaxRemittance(statementId: string, form: FormData): Promise<Message> {
  return apiClient.post(`/api/payroll-tax-remittances/${id(statementId)}/pay`, form);
}
export function cancelPayrollTaxRemittance(remittanceId: string): Promise<Message> {
  return apiClient.patch(`/api/payroll-tax-remittances/${id(remittanceId)}/cancel`, undefined, { offlineDescription: "Annulation d'un versement" });
}

// The teacher's own pay.
export function listTeacherPayrollYears(): Promise<{ items: PayrollYear[]; currentYearId: string }> {
  return apiClient.get('/api/teacher/payroll-years');
}
export function listTeacherPayrollStatements(yearId?: string): Promise<{ items: TeacherPayItem[] }> {
  return apiClient.get(`/api/teacher/payroll-statements${listQuery({ yearId })}`);
}
export function listTeacherSummerCoursePayrolls(yearId?: string): Promise<{ items: TeacherPayItem[] }> {
  return apiClient.get(`/api/teacher/summer-course-payrolls${listQuery({ yearId })}`);
}
export function uploadLineInvoice(lineId: string, file: File, kind: StatementKind = 'monthly'): Promise<Message> {
  const form = new FormData();
  form.append('invoice', file);
  return apiClient.post(`${PATHS[kind].line}/${id(lineId)}/invoice`, form);
}

// Standardised electronic invoices.
export function getSygmefSettings(): Promise<TeacherSygmefSettings> {
  return apiClient.get('/api/teacher/sygmef-settings', { contentType: 'application/json', accept: 'application/json' });
}
/** A save carrying a new token is never queued offline, so that the token is never kept on the device. */
export function updateSygmefSettings(body: Record<string, unknown>): Promise<Message> {
  return apiClient.patch('/api/teacher/sygmef-settings', body, {
    contentType: 'application/json',
    accept: 'application/json',
    offlineDescription: 'Paramètres SYGMEF',
    skipOfflineQueue: 'sygmefToken' in body,
  });
}
export function getSygmefInvoiceOptions(): Promise<SygmefInvoiceOptions> {
  return apiClient.get('/api/teacher/sygmef-invoice-options');
}
export function generateLineInvoice(lineId: string, options: { taxGroup: string; paymentType: string }, kind: StatementKind = 'monthly'): Promise<Message> {
  return apiClient.post(`${PATHS[kind].line}/${id(lineId)}/invoice/generate`, options, { offlineDescription: "Génération d'une facture normalisée" });
}
