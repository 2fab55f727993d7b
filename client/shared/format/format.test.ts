import { describe, expect, it } from 'vitest';
import {
  formatAccountingDate,
  formatAmount,
  formatDate,
  formatFcfa,
  formatLongDate,
  formatNumber,
  formatRelative,
  formatTime,
  initials,
  parseAmount,
} from './index';

const S = '\u202F';

describe('amounts', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [1000, `1${S}000`],
    [1250000, `1${S}250${S}000`],
    [-45000, `-45${S}000`],
    ['75000', `75${S}000`],
    [null, '0'],
    [Number.NaN, '0'],
  ])('formatNumber(%s) = %s', (value, expected) => {
    expect(formatNumber(value as number)).toBe(expected);
  });

  it('adds the currency suffixes', () => {
    expect(formatAmount(15000)).toBe(`15${S}000 F`);
    expect(formatFcfa(15000)).toBe(`15${S}000 FCFA`);
  });

  it.each([
    ['1 250 000', 1250000],
    [`12${S}000 F`, 12000],
    ['abc', null],
  ])('parseAmount(%s)', (text, expected) => {
    expect(parseAmount(text)).toBe(expected);
  });
});

describe('dates', () => {
  it('formats calendar dates', () => {
    expect(formatDate('2026-01-05')).toBe('05/01/2026');
    expect(formatDate(null)).toBe('—');
    expect(formatDate('pas une date', '-')).toBe('-');
    expect(formatAccountingDate('2026-01-05')).toBe('05 janv. 2026');
    expect(formatLongDate('2026-01-05')).toBe('lundi 5 janvier 2026');
  });

  it.each([
    ['8:05', '08:05'],
    ['14:30:00', '14:30'],
    ['2026-01-05T09:07:00', '09:07'],
  ])('formatTime(%s) = %s', (value, expected) => {
    expect(formatTime(value)).toBe(expected);
  });

  it('reads relative times in French', () => {
    const now = new Date('2026-01-05T12:00:00');
    expect(formatRelative('2026-01-05T09:00:00', now)).toBe('il y a 3 heures');
    expect(formatRelative('2026-01-08T12:00:00', now)).toBe('dans 3 jours');
  });
});

describe('initials', () => {
  it.each([
    ['awa', 'kone', null, 'AK'],
    ['', 'Diallo', null, 'D'],
    [null, null, 'marie@x.test', 'M'],
    [null, undefined, '', '?'],
    ['  ', ' ', null, '?'],
  ])('initials(%s, %s, %s) = %s', (first, last, email, expected) => {
    expect(initials(first, last, email)).toBe(expected);
  });
});
