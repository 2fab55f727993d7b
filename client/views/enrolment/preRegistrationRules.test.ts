import { describe, expect, it } from 'vitest';
import { approvalSection, averageText, sectionOption } from './PreRegistrationDecisionDialogs';
import { paymentBody, type PaymentForm } from './PreRegistrationEnrolmentDialogs';
import { genderText } from './PreRegistrationDetail';
import { pageCounters } from './PreRegistrationsPage';
import type { ClassroomSection, PreRegistration } from './pre-registrations.service';

const section = (id: string, isFull: boolean, capacity: number | null = null): ClassroomSection => ({ id, fullName: `CM2 ${id}`, capacity, enrolledCount: 30, isFull });

describe('approval section', () => {
  it('takes a single section without asking, even when it is full', () => {
    expect(approvalSection([section('A', true, 30)], '')?.id).toBe('A');
  });
  it('with several sections takes only a chosen one that is not full', () => {
    const two = [section('A', true, 30), section('B', false, 40)];
    expect(approvalSection(two, '')).toBeUndefined();
    expect(approvalSection(two, 'A')).toBeUndefined();
    expect(approvalSection(two, 'B')?.id).toBe('B');
    expect(approvalSection([], '')).toBeUndefined();
  });
  it('names the section with its filling and fullness', () => {
    expect(sectionOption(section('A', true, 30))).toBe('CM2 A (30/30) - Complet');
    expect(sectionOption(section('B', false))).toBe('CM2 B');
  });
});

describe('texts', () => {
  it('shows an average with two decimals out of 20', () => {
    expect(averageText(12.5)).toBe('12.50/20');
  });
  it('reads the gender', () => {
    expect([genderText('male'), genderText('female'), genderText('x'), genderText(null)]).toEqual(['Masculin', 'Feminin', 'Feminin', '-']);
  });
  it('counts the statuses of the displayed rows only', () => {
    const rows = ['pending', 'pending', 'approved'].map((status, i) => ({ id: String(i), status }) as PreRegistration);
    expect(pageCounters(rows)).toEqual({ pending: 2, approved: 1, rejected: 0 });
  });
});

describe('payment body', () => {
  const form: PaymentForm = { method: 'bank_transfer', amount: '25000.7', payerName: ' ', bankAccountId: '', paymentDate: '2026-12-15', reference: '' };
  it('leaves out the bank account and the empty texts of a transfer to a school without accounts', () => {
    expect(paymentBody(form)).toEqual({ method: 'bank_transfer', amount: 25000, paymentDate: '2026-12-15' });
  });
  it('sends the cheque number as bank reference and no transfer date', () => {
    expect(paymentBody({ ...form, method: 'check', reference: 'CHQ-9', payerName: 'Awa' })).toEqual({ method: 'check', amount: 25000, payerName: 'Awa', bankReference: 'CHQ-9' });
  });
});
