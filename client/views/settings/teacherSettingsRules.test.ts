import { describe, expect, it } from 'vitest';
import {
  applyToCycle,
  cycleHeader,
  initialSeriesSelection,
  payrollBody,
  payrollFieldErrors,
  payrollFormOf,
  recruitmentBody,
  recruitmentFormOf,
  seriesCodesToSave,
  seriesFooter,
  toggleSeries,
  validMaxApplications,
  type PayrollForm,
  type SeriesItem,
} from './teacherSettingsRules';

const item = (code: string, usageCount = 0): SeriesItem => ({ code, label: code, categoryLabel: 'Général', levels: [], usageCount });
const catalogue = [item('A'), item('C'), item('D', 3)];

describe('series', () => {
  it('ticking every series one by one saves the whole catalogue as an empty list', () => {
    let sel = initialSeriesSelection({ allEnabled: false, enabledCodes: ['D'], items: catalogue, levelLabels: {} });
    sel = toggleSeries(sel, catalogue[1], true).selection;
    expect(sel).toEqual(['D', 'C']);
    expect(seriesCodesToSave(sel, catalogue)).toEqual(['D', 'C']);
    sel = toggleSeries(sel, catalogue[0], true).selection;
    expect(seriesCodesToSave(sel, catalogue)).toEqual([]);
    expect(seriesFooter(sel, catalogue)).toBe('Tout le catalogue est proposé.');
  });
  it('a series used by classes cannot be unticked', () => {
    const result = toggleSeries(['D', 'A'], catalogue[2], false);
    expect(result.selection).toEqual(['D', 'A']);
    expect(result.refused).toBe('3 classe(s) utilisent D : impossible de la retirer.');
  });
  it('counts the ticked codes otherwise', () => {
    expect(seriesFooter(['A'], catalogue)).toBe('1 série(s) / filière(s) sélectionnée(s).');
    expect(initialSeriesSelection({ allEnabled: true, enabledCodes: [], items: catalogue, levelLabels: {} })).toEqual(['A', 'C', 'D']);
  });
});

describe('recruitment', () => {
  it.each([
    ['', true],
    ['0', true],
    ['25', true],
    ['-1', false],
    ['2.5', false],
  ])('maximum %j valid: %s', (text, valid) => expect(validMaxApplications(text)).toBe(valid));
  it('sends nulls for empty values and the stored dates by their first 16 characters', () => {
    const form = recruitmentFormOf({ id: 's', recruitmentEnabled: true, recruitmentStartAt: '2026-09-01T08:00:00', recruitmentEndAt: null, maxApplications: 0, welcomeMessage: null });
    expect(form.recruitmentStartAt).toBe('2026-09-01T08:00');
    expect(recruitmentBody(form)).toEqual({ recruitmentEnabled: true, recruitmentStartAt: '2026-09-01T08:00', recruitmentEndAt: null, maxApplications: 0, welcomeMessage: null });
  });
});

describe('pay settings', () => {
  const form = (change: Partial<PayrollForm>): PayrollForm => ({ ...payrollFormOf(null), ...change });
  it.each([
    ['1', false],
    ['1.1', false],
    ['1.3', false],
    ['1.7', false],
    ['2', false],
    ['1.55', true],
    ['0.9', true],
    ['', false],
  ])('coefficient %j invalid: %s', (v, bad) => expect(payrollFieldErrors(form({ extraSessionCoefficient: v })).coefficient).toBe(bad));
  it.each([
    ['1', false],
    ['28', false],
    ['29', true],
    ['0', true],
    ['2.5', true],
  ])('day %j invalid: %s', (v, bad) => expect(payrollFieldErrors(form({ payrollGenerationDay: v })).day).toBe(bad));
  it.each([
    ['0.29', false],
    ['5.25', false],
    ['100', false],
    ['100.01', true],
    ['5.255', true],
  ])('tax %j invalid: %s', (v, bad) => expect(payrollFieldErrors(form({ taxRate: v })).tax).toBe(bad));
  it('rates of 0 or empty are left out and not counted', () => {
    const f = form({ rates: { cp: '0', ce1: '', '6e': '2500', '5e': '3000' }, taxRate: '5.25' });
    const cycle = { cycle: 'c', cycleLabel: 'Collège', levels: [{ level: '6e', label: '6e' }, { level: '5e', label: '5e' }, { level: 'cp', label: 'CP' }] };
    expect(cycleHeader(cycle, f.rates)).toBe('(3 niveaux, 2 configures)');
    expect(payrollBody('y1', f)).toEqual({
      yearId: 'y1',
      defaultHourlyRates: [
        { level: '6e', rate: 2500 },
        { level: '5e', rate: 3000 },
      ],
      extraSessionCoefficient: null,
      payrollGenerationDay: null,
      calculationPeriod: 'monthly',
      taxRate: 5.25,
    });
  });
  it('apply to all with an empty field changes nothing', () => {
    const cycle = { cycle: 'c', cycleLabel: 'Collège', levels: [{ level: '6e', label: '6e' }] };
    const rates = { '6e': '2000' };
    expect(applyToCycle(rates, cycle, ' ')).toBe(rates);
    expect(applyToCycle(rates, cycle, '2500')).toEqual({ '6e': '2500' });
  });
});
