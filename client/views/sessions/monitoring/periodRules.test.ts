import { describe, expect, it } from 'vitest';
import { countText, groupByDate, historyLabel, monitoringLabel, movePeriod, periodRange, shortDayLabel, validArrival } from './periodRules';

describe('periods of the monitoring and history views', () => {
  it('moves a month anchored on 31 January to February, then March', () => {
    const february = movePeriod('month', '2027-01-31', 1);
    expect(periodRange('month', february)).toEqual({ from: '2027-02-01', to: '2027-02-28' });
    expect(periodRange('month', movePeriod('month', february, 1))).toEqual({ from: '2027-03-01', to: '2027-03-31' });
    expect(periodRange('month', movePeriod('month', '2027-01-31', -1))).toEqual({ from: '2026-12-01', to: '2026-12-31' });
  });

  it.each([
    ['2027-02-07', '2027-02-01', '2027-02-07'], // a Sunday: the Monday six days before
    ['2027-02-01', '2027-02-01', '2027-02-07'], // a Monday
    ['2027-03-03', '2027-03-01', '2027-03-07'],
  ])('the week of %s runs from %s to %s', (anchor, from, to) => {
    expect(periodRange('week', anchor)).toEqual({ from, to });
  });

  it('moves days and weeks by one and seven days across months', () => {
    expect(movePeriod('day', '2027-02-28', 1)).toBe('2027-03-01');
    expect(movePeriod('week', '2027-02-25', 1)).toBe('2027-03-04');
  });

  it('labels the periods in French', () => {
    expect(monitoringLabel('day', '2027-02-03')).toBe('3 Février 2027');
    expect(monitoringLabel('week', '2027-02-03')).toBe('1 Février – 7 Février');
    expect(monitoringLabel('month', '2027-08-15')).toBe('Août 2027');
    expect(historyLabel('week', '2027-02-03')).toBe('1 - 7 Février');
    expect(historyLabel('week', '2027-03-01')).toBe('1 - 7 Mars');
    expect(historyLabel('week', '2027-02-01')).toBe('1 - 7 Février');
    expect(historyLabel('week', '2027-03-31')).toBe('29 Mars - 4 Avril');
    expect(shortDayLabel('2027-02-03')).toBe('Mer 3 fév');
  });

  it.each([
    ['08:30', true],
    ['8:30', false],
    ['24:00', false],
    ['12:60', false],
    ['23:59', true],
  ])('arrival %s is accepted: %s', (text, ok) => {
    expect(validArrival(text)).toBe(ok);
  });
});

describe('the history list', () => {
  it('groups sessions by date, newest first, keeping the server order inside a day', () => {
    const items = [
      { id: 'a', sessionDate: '2027-02-01' },
      { id: 'b', sessionDate: '2027-02-03' },
      { id: 'c', sessionDate: '2027-02-01' },
    ];
    expect(groupByDate(items).map((g) => [g.date, g.items.map((i) => i.id)])).toEqual([
      ['2027-02-03', ['b']],
      ['2027-02-01', ['a', 'c']],
    ]);
  });

  it('counts with the plural', () => {
    expect(countText(1, 'présent')).toBe('1 présent');
    expect(countText(20, 'présent')).toBe('20 présents');
  });
});
