import { describe, expect, it } from 'vitest';
import { canSavePeriod, dayText, feeText, firstSummerTab, periodFormOf, rateText, slotCountText, slotTimeStatus, slotsForGrid, summerTabOf,
  groupSessionsByDate, plural, summerClasses, summerDayHeading, summerPeriodText, summerSessionLink } from './summerRules';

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

describe('summer teaching rules', () => {
  const slot = { dayOfWeek: 3, startTime: '10:00', endTime: '11:00:00' };
  it.each([
    [3, '10:00:00', 'ongoing'],
    [3, '11:00:59', 'ongoing'],
    [3, '11:01:00', 'past'],
    [3, '09:59:00', 'upcoming'],
    [2, '23:00:00', 'upcoming'],
    [4, '08:00:00', 'past'],
  ] as const)('on day %s at %s the 10:00-11:00 slot is %s', (today, time, status) => {
    expect(slotTimeStatus(slot, today, time)).toBe(status);
  });

  it('opens on Monday on a Sunday, else on today', () => {
    expect(firstSummerTab(7)).toBe('1');
    expect(firstSummerTab(3)).toBe('3');
  });

  it('reads a calendar date without shifting it', () => {
    expect(dayText('2027-07-05')).toBe('05/07/2027');
  });
});

describe('summer session history rules', () => {
  it('groups sessions by date, most recent date first, keeping the order inside a day', () => {
    const s = (id: string, sessionDate: string) => ({ id, sessionDate });
    const groups = groupSessionsByDate([s('a', '2027-07-07'), s('b', '2027-07-14'), s('c', '2027-07-07'), s('d', '2027-07-08')]);
    expect(groups.map((g) => [g.date, g.items.map((i) => i.id)])).toEqual([
      ['2027-07-14', ['b']],
      ['2027-07-08', ['d']],
      ['2027-07-07', ['a', 'c']],
    ]);
  });

  it.each([
    [0, 'present', '0 present'],
    [1, 'present', '1 present'],
    [2, 'retard', '2 retards'],
    [18, 'absent', '18 absents'],
  ])('%i %s reads "%s"', (n, word, text) => {
    expect(plural(n, word)).toBe(text);
  });

  it.each([
    ['2027-07-06', '2027-08-21', 'Periode : 6 juillet - 21 aout 2027'],
    ['2027-02-01', '2027-12-31', 'Periode : 1 fevrier - 31 decembre 2027'],
  ])('banner of %s to %s', (start, end, text) => {
    expect(summerPeriodText(start, end)).toBe(text);
  });

  it.each([
    ['2027-07-07', 'Mer 7 jul'],
    ['2027-08-01', 'Dim 1 aou'],
    ['2027-02-15', 'Lun 15 fev'],
  ])('heads the day %s with "%s"', (date, text) => {
    expect(summerDayHeading(date)).toBe(text);
  });

  it("opens the session of a summer slot on the school's date with summerCourse=1", () => {
    const link = summerSessionLink(
      { id: '12', startTime: '10:00:00', endTime: '11:00:00', course: { id: '3', name: 'SVT' }, classroom: { id: '9', name: 'CM2', fullName: 'CM2 A' } },
      '2027-07-07',
    );
    const params = new URL(link, 'http://x').searchParams;
    expect(link.startsWith('/enseignant/seance?')).toBe(true);
    expect(Object.fromEntries(params)).toMatchObject({ timetableId: '12', classroomId: '9', courseId: '3', date: '2027-07-07', summerCourse: '1', startTime: '10:00' });
  });
});

describe('summer class and course choice', () => {
  const slot = (classroom: string | null, course: string) => ({
    id: `${classroom}-${course}`,
    dayOfWeek: 1,
    startTime: '08:00',
    endTime: '10:00',
    course: { id: course, name: course },
    classroom: classroom ? { id: classroom, name: classroom, fullName: classroom } : null,
  });

  it('gives each class once, in French order, with its courses once each in the order they first come', () => {
    const classes = summerClasses([slot('Zèbre', 'SVT'), slot('Élite', 'PCT'), slot(null, 'Anglais'), slot('Ecole', 'SVT'), slot('Élite', 'SVT'), slot('Élite', 'PCT')]);
    expect(classes.map((c) => c.fullName)).toEqual(['Ecole', 'Élite', 'Zèbre']);
    expect(classes[1].courses.map((c) => c.name)).toEqual(['PCT', 'SVT']);
    expect(classes.flatMap((c) => c.courses.map((k) => k.name))).not.toContain('Anglais');
  });
});
