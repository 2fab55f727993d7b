import { describe, expect, it } from 'vitest';
import { canSavePeriod, feeText, periodFormOf, rateText, slotCountText, slotsForGrid, summerTabOf } from './summerRules';

const stored = { id: '1', startDate: '2027-07-05', endDate: '2027-08-20', defaultRegistrationFee: 5000 };

describe('summer courses rules', () => {
  it.each([
    ['timetables', false, 'config'],
    ['timetables', true, 'timetables'],
    ['classrooms', true, 'classrooms'],
    ['autre', true, 'config'],
    [null, true, 'config'],
  ] as const)('tab %s with period %s opens %s', (param, hasPeriod, tab) => {
    expect(summerTabOf(param, hasPeriod)).toBe(tab);
  });

  it.each([
    [{ startDate: '2027-07-05', endDate: '2027-07-05', defaultRegistrationFee: '' }, null, false],
    [{ startDate: '2027-07-06', endDate: '2027-07-05', defaultRegistrationFee: '' }, null, false],
    [{ startDate: '2027-07-05', endDate: '', defaultRegistrationFee: '' }, null, false],
    [{ startDate: '2027-07-05', endDate: '2027-07-06', defaultRegistrationFee: '' }, null, true],
    [periodFormOf(stored), stored, false],
    [{ ...periodFormOf(stored), defaultRegistrationFee: '5 000' }, stored, false],
    [{ ...periodFormOf(stored), defaultRegistrationFee: '' }, stored, true],
    [{ ...periodFormOf(stored), endDate: '2027-08-21' }, stored, true],
  ])('save enabled for %o over %o: %s', (form, period, enabled) => {
    expect(canSavePeriod(form, period)).toBe(enabled);
  });

  it('shows unset and zero fees with their fallback', () => {
    expect(feeText(null, 'Non defini')).toBe('Non defini');
    expect(feeText(0, 'Par defaut')).toBe('Par defaut');
    expect(feeText(25000, 'Non defini')).toBe('25\u202f000 FCFA');
  });

  it('draws a slot without times from 08:00 to 09:00 on Monday', () => {
    const [slot] = slotsForGrid([{ id: '4', teacher: { id: '9', fullName: 'Reine Agossou' } }]);
    expect(slot).toMatchObject({ dayOfWeek: 1, startTime: '08:00', endTime: '09:00', group: null, teacher: { fullname: 'Reine Agossou' } });
  });

  it('counts and rates as the table shows them', () => {
    expect(slotCountText(1)).toBe('1 affectation');
    expect(slotCountText(3)).toBe('3 affectations');
    expect(rateText(null)).toBe('-');
    expect(rateText(2500)).toBe('2500 FCFA');
  });
});
