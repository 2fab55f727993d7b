import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  DEFAULT_SCHOOL_TIME_ZONE,
  formatAccountingDate,
  formatAmount,
  formatDate,
  formatDateTime,
  formatDayMonthYear,
  formatFcfa,
  formatLongDate,
  formatNumber,
  formatRelative,
  formatTime,
  initials,
  parseAmount,
  schoolTimeZone,
  schoolToday,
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
    const now = new Date('2026-01-05T12:00:00+01:00');
    expect(formatRelative('2026-01-05T09:00:00+01:00', now)).toBe('il y a 3 heures');
    expect(formatRelative('2026-01-08T12:00:00+01:00', now)).toBe('dans 3 jours');
    // A time written without offset is the school's.
    expect(formatRelative('2026-01-05T09:00:00', now)).toBe('il y a 3 heures');
  });
});

// The computer runs on another continent's clock than the school: what is shown must not depend on it.
describe('dates on the school clock', () => {
  const computerZone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'America/Los_Angeles';
  });
  afterAll(() => {
    process.env.TZ = computerZone;
  });
  afterEach(() => schoolTimeZone.set(null));

  it('the test computer is really on another clock', () => {
    expect(new Date('2026-03-05T13:06:00Z').getHours()).toBe(5);
  });

  it.each([
    // [school zone, value, date and time shown]
    [DEFAULT_SCHOOL_TIME_ZONE, '2026-03-05T14:06:00+01:00', '05/03/2026 14:06'],
    [DEFAULT_SCHOOL_TIME_ZONE, '2026-03-05T13:06:00Z', '05/03/2026 14:06'],
    [DEFAULT_SCHOOL_TIME_ZONE, '2026-03-05T23:30:00Z', '06/03/2026 00:30'],
    ['Pacific/Kiritimati', '2026-03-05T13:06:00Z', '06/03/2026 03:06'],
    ['Pacific/Pago_Pago', '2026-03-05T09:06:00+01:00', '04/03/2026 21:06'],
    // Written without offset: already the school's time, kept as written.
    ['Pacific/Kiritimati', '2026-09-01T08:00:00', '01/09/2026 08:00'],
  ])('in %s, %s shows as %s', (zone, value, shown) => {
    schoolTimeZone.set(zone);
    expect(formatDateTime(value)).toBe(shown);
    expect(formatDate(value)).toBe(shown.slice(0, 10));
    expect(formatTime(value)).toBe(shown.slice(11));
  });

  it('names the day of the school clock', () => {
    schoolTimeZone.set('Pacific/Kiritimati');
    expect(formatLongDate('2026-01-04T13:00:00Z')).toBe('lundi 5 janvier 2026');
    expect(formatDayMonthYear('2026-01-04T13:00:00Z')).toBe('5 janvier 2026');
    expect(formatAccountingDate('2026-01-04T13:00:00Z')).toBe('05 janv. 2026');
  });

  it.each([DEFAULT_SCHOOL_TIME_ZONE, 'Pacific/Kiritimati', 'Pacific/Pago_Pago'])('keeps calendar dates as written in %s', (zone) => {
    schoolTimeZone.set(zone);
    expect(formatDate('2026-01-05')).toBe('05/01/2026');
    expect(formatLongDate('2026-01-05')).toBe('lundi 5 janvier 2026');
    expect(formatDate('2026-02-30', '-')).toBe('-');
  });

  it.each([
    // [school zone, instant, today at the school]
    [DEFAULT_SCHOOL_TIME_ZONE, '2026-03-01T23:30:00Z', '2026-03-02'],
    [DEFAULT_SCHOOL_TIME_ZONE, '2026-03-01T22:30:00Z', '2026-03-01'],
    ['Pacific/Kiritimati', '2026-03-01T10:00:00Z', '2026-03-02'],
    ['Pacific/Pago_Pago', '2026-03-02T10:00:00Z', '2026-03-01'],
  ])("in %s at %s, today is %s", (zone, instant, today) => {
    schoolTimeZone.set(zone);
    expect(schoolToday(new Date(instant))).toBe(today);
  });

  it('falls back to the default zone for an absent or unknown one', () => {
    schoolTimeZone.set('Pacific/Kiritimati');
    schoolTimeZone.set('Nulle/Part');
    expect(schoolTimeZone.get()).toBe(DEFAULT_SCHOOL_TIME_ZONE);
    schoolTimeZone.set('Pacific/Kiritimati');
    schoolTimeZone.set(undefined);
    expect(formatDateTime('2026-03-05T13:06:00Z')).toBe('05/03/2026 14:06');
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
