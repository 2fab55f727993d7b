import { describe, expect, it } from 'vitest';
import { classroomBody, consistentSeries, filterSeriesForLevel, groupSeriesByCategory, offeredSeries, pendingAssignments, placementCounts } from './classroomRules';
import type { SeriesOption } from './classrooms.types';

const opt = (code: string, category: string, levels: string[]): SeriesOption => ({ code, label: `Série ${code}`, category, categoryLabel: category.toUpperCase(), levels });
const options = [opt('C', 'gen', ['2nde', '1ere', 'Tle']), opt('D', 'gen', ['1ere', 'Tle']), opt('F1', 'tech', []), opt('G2', 'tech', ['Tle'])];

describe('series rules', () => {
  it.each([
    ['2nde', ['C', 'F1']],
    ['Tle', ['C', 'D', 'F1', 'G2']],
  ])('level %s offers %j', (level, codes) => {
    expect(filterSeriesForLevel(options, level).map((o) => o.code)).toEqual(codes);
  });

  it('gives nothing for absent options and groups by first appearance', () => {
    expect(filterSeriesForLevel(undefined, 'Tle')).toEqual([]);
    const groups = groupSeriesByCategory([options[2], options[0], options[3], options[1]]);
    expect(groups.map((g) => [g.category, g.options.map((o) => o.code)])).toEqual([['tech', ['F1', 'G2']], ['gen', ['C', 'D']]]);
  });

  const config = { levelsRequiringSeries: ['2nde', '1ere', 'Tle'], configLoaded: true };
  it.each([
    ['a level needing no series clears it', { level: '3e', series: 'C' }, undefined, ''],
    ['an offered series stays', { level: 'Tle', series: 'D' }, undefined, 'D'],
    ['a series not offered is cleared', { level: '2nde', series: 'D' }, undefined, ''],
    ['a deactivated stored series stays on its level', { level: 'Tle', series: 'E' }, { level: 'Tle', series: 'E' }, 'E'],
    ['it is cleared on another level', { level: '1ere', series: 'E' }, { level: 'Tle', series: 'E' }, ''],
  ])('%s', (_, values, stored, expected) => {
    const seriesInUse = [opt('E', 'gen', ['Tle'])];
    const offered = offeredSeries(options.filter((o) => o.code !== 'E'), seriesInUse, values.level, stored);
    expect(consistentSeries({ ...config, ...values, offered, stored })).toBe(expected);
  });

  it('keeps the stored series selectable only on its stored level', () => {
    const inUse = [opt('E', 'gen', ['Tle'])];
    expect(offeredSeries(options, inUse, 'Tle', { level: 'Tle', series: 'E' }).map((o) => o.code)).toContain('E');
    expect(offeredSeries(options, inUse, '1ere', { level: 'Tle', series: 'E' }).map((o) => o.code)).not.toContain('E');
  });

  it('sends null series for a level without series, and null empty section', () => {
    expect(classroomBody({ level: '6e', series: 'C', section: ' ' }, ['Tle'])).toEqual({ level: '6e', series: null, section: null });
    expect(classroomBody({ level: 'Tle', series: 'C', section: 'A' }, ['Tle'])).toEqual({ level: 'Tle', series: 'C', section: 'A' });
  });
});

describe('sub-group placement', () => {
  const members = [
    { registrationId: 'r1', groupId: 'g1', student: { fullname: 'A' } },
    { registrationId: 'r2', groupId: null, student: { fullname: 'B' } },
  ];
  it('counts effective groups and sends a choice moved back to the stored group', () => {
    const pending = { r1: 'g1', r2: 'g2' };
    const counts = placementCounts(members, pending);
    expect([counts.perGroup.get('g1'), counts.perGroup.get('g2'), counts.withoutGroup]).toEqual([1, 1, 0]);
    expect(pendingAssignments(pending)).toEqual([
      { registrationId: 'r1', groupId: 'g1' },
      { registrationId: 'r2', groupId: 'g2' },
    ]);
    expect(placementCounts(members, { r1: null }).withoutGroup).toBe(2);
  });
});
