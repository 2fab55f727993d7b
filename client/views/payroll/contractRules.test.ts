import { describe, expect, it } from 'vitest';
import { contractActions, creationBody, editBody, EMPTY_CONTRACT } from './contractRules';

describe('contract bodies', () => {
  it('leaves out what is not set at creation', () => {
    const body = creationBody({ ...EMPTY_CONTRACT, membershipId: '4', type: 'permanent', startDate: '2026-10-01', salary: '150000' });
    expect(body).toEqual({ membershipId: '4', type: 'permanent', startDate: '2026-10-01', salary: 150000 });
    expect('paidMonths' in body).toBe(false);
  });

  it('clears salary and months when a permanent contract becomes another type', () => {
    const body = editBody({ ...EMPTY_CONTRACT, type: 'ape', startDate: '2026-10-01', salary: '150000', paidMonths: [10, 11] });
    expect(body).toMatchObject({ salary: null, paidMonths: null, endDate: null, notes: null });
  });

  it('offers no action on a terminated or expired contract', () => {
    expect(contractActions('terminated')).toEqual([]);
    expect(contractActions('expired')).toEqual([]);
    expect(contractActions('draft')).toEqual(['edit', 'activate', 'delete']);
  });
});
