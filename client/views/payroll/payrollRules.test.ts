import { describe, expect, it } from 'vitest';
import { beneficiaryCount, contractSalary, invoiceNeeded, lineAction, paidPercent, payMoney, paymentAllowed } from './payrollRules';
import type { PayrollStatementLine, TeacherPayItem } from './payroll.types';

const line = (over: Partial<PayrollStatementLine>): PayrollStatementLine => ({
  id: '1', teacher: { fullname: 'A' }, totalHours: 0, finalAmount: 100, bonusAmount: 0, taxExempt: false, taxAmount: 0,
  deductionAmount: 0, deductions: [], netAmount: 100, paidAmount: 0, remainingAmount: 100, isFullyPaid: false,
  hasInvoice: false, invoiceFile: null, invoiceStatus: null, invoiceRejectionReason: null, invoiceGenerated: false, ...over,
});

describe('payroll rules', () => {
  it('decides the actions cell of a line', () => {
    const cases: [Parameters<typeof lineAction>[0], Partial<PayrollStatementLine>, string][] = [
      ['validated', { isFullyPaid: true }, 'paid'],
      ['validated', { hasInvoice: true, invoiceFile: 'f.pdf', invoiceStatus: 'accepted' }, 'pay'],
      ['in_progress', { hasInvoice: true, invoiceFile: 'f.pdf', invoiceStatus: 'pending' }, 'view-invoice'],
      ['validated', { hasInvoice: true, invoiceFile: 'f.pdf', invoiceStatus: 'rejected' }, 'rejected'],
      ['validated', {}, 'not-submitted'],
      ['draft', { invoiceFile: 'f.pdf' }, 'invoice-only'],
      ['cancelled', {}, 'none'],
      // An employee has no invoice to submit: his line is paid as soon as the statement is.
      ['validated', { beneficiary: { name: 'E', type: 'employee' } }, 'pay'],
      ['in_progress', { beneficiary: { name: 'E', type: 'employee' } }, 'pay'],
      ['draft', { beneficiary: { name: 'E', type: 'employee' } }, 'none'],
      ['validated', { beneficiary: { name: 'T', type: 'teacher' } }, 'not-submitted'],
    ];
    for (const [status, over, expected] of cases) expect(lineAction(status, line(over))).toBe(expected);
  });

  it('counts the persons of a statement whatever they are', () => {
    expect(beneficiaryCount(1)).toBe('1 bénéficiaire');
    expect(beneficiaryCount(3)).toBe('3 bénéficiaires');
    expect(beneficiaryCount(0)).toBe('0 bénéficiaire');
  });

  it('bounds a payment by what remains and reads leading digits', () => {
    expect(paymentAllowed('100', 100, '2026-12-01', 'cash')).toBe(true);
    expect(paymentAllowed('101', 100, '2026-12-01', 'cash')).toBe(false);
    expect(paymentAllowed('50abc', 100, '2026-12-01', 'cash')).toBe(true);
    expect(paymentAllowed('0', 100, '2026-12-01', 'cash')).toBe(false);
  });

  it('formats pay amounts and contract salaries', () => {
    expect(payMoney(0)).toBe('—');
    expect(payMoney(150000)).toBe('150\u202F000 F');
    expect(contractSalary({ type: 'vacataire', salary: 5000 })).toBe('Selon affectations');
    expect(contractSalary({ type: 'permanent', salary: null })).toBe('-');
    expect(contractSalary({ type: 'permanent', salary: 150000 })).toBe('150\u202F000 FCFA/mois');
    expect(paidPercent(10, 0)).toBe(0);
  });

  it('asks the teacher for an invoice only while one is needed', () => {
    const item = (over: Partial<TeacherPayItem>): TeacherPayItem => ({
      id: '1', school: { name: 'E' }, status: 'validated', statusLabel: '', totalHours: 0, finalAmount: 1, taxAmount: 0, netAmount: 1,
      paidAmount: 0, remainingAmount: 1, isFullyPaid: false, hasInvoice: false, invoiceFile: null, invoiceStatus: null,
      invoiceRejectionReason: null, invoiceGenerated: false, ...over,
    });
    expect(invoiceNeeded(item({}))).toBe(true);
    expect(invoiceNeeded(item({ hasInvoice: true, invoiceStatus: 'rejected' }))).toBe(true);
    expect(invoiceNeeded(item({ hasInvoice: true, invoiceStatus: 'rejected', isFullyPaid: true }))).toBe(false);
    expect(invoiceNeeded(item({ status: 'paid' }))).toBe(false);
    expect(invoiceNeeded(item({ hasInvoice: true, invoiceStatus: 'pending' }))).toBe(false);
  });
});
