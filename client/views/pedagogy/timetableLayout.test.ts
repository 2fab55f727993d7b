import { describe, expect, it } from 'vitest';
import {
  courseColor,
  courseNameHash,
  filterByGroup,
  layoutDay,
  slotLines,
  timetablePdfFileName,
  verticalPlacement,
} from './timetableLayout';
import type { TimetableEntry } from './timetable.types';

const slot = (id: string, startTime: string, endTime: string, extra: Partial<TimetableEntry> = {}): TimetableEntry => ({
  id,
  dayOfWeek: 1,
  startTime,
  endTime,
  course: { id: 'c', name: 'Maths' },
  teacher: { fullname: 'Awa Dossou' },
  group: null,
  ...extra,
});

describe('side-by-side layout of a day', () => {
  const cases: Array<{ name: string; slots: Array<[string, string, string]>; expected: Record<string, [number, number]> }> = [
    {
      name: 'three chained overlaps: one cluster of two columns, the third back in the first',
      slots: [['a', '08:00', '10:00'], ['b', '09:00', '11:00'], ['c', '10:00', '12:00']],
      expected: { a: [0, 2], b: [1, 2], c: [0, 2] },
    },
    {
      name: 'a slot starting when the previous ends opens a new cluster at full width',
      slots: [['a', '08:00', '10:00'], ['b', '10:00', '11:00']],
      expected: { a: [0, 1], b: [0, 1] },
    },
    {
      name: 'input order does not matter; ties sorted by end',
      slots: [['c', '09:00', '09:30'], ['b', '08:00', '12:00'], ['a', '08:00', '09:00']],
      expected: { a: [0, 2], b: [1, 2], c: [0, 2] },
    },
    {
      name: 'three at the same time take three columns',
      slots: [['a', '08:00:00', '09:00:00'], ['b', '08:00:00', '09:00:00'], ['c', '08:00:00', '09:00:00']],
      expected: { a: [0, 3], b: [1, 3], c: [2, 3] },
    },
    {
      name: 'a later lone slot is not widened by an earlier cluster',
      slots: [['a', '08:00', '10:00'], ['b', '09:00', '10:00'], ['c', '14:00', '15:00']],
      expected: { a: [0, 2], b: [1, 2], c: [0, 1] },
    },
  ];
  it.each(cases)('$name', ({ slots, expected }) => {
    const placed = layoutDay(slots.map(([id, s, e]) => slot(id, s, e)));
    const got = Object.fromEntries(placed.map((p) => [p.entry.id, [p.column, p.columns]]));
    expect(got).toEqual(expected);
  });
});

describe('vertical placement', () => {
  it.each([
    ['07:00', '08:00', 0, 50],
    ['08:00', '10:00', 50, 100],
    ['18:00', '19:00', 550, 50],
    ['06:00', '07:00', -50, 50],
  ])('%s-%s → top %d, height %d', (s, e, top, height) => {
    expect(verticalPlacement(s, e)).toEqual({ top, height });
  });
});

describe('course colours', () => {
  it.each([
    ['Mathématiques', 1636046364, 'pink'],
    ['Français', -1575530339, 'purple'],
    ['Anglais', -3489126887, 'teal'],
    ['SVT', 82513, 'green'],
  ])('%s hashes to %d (%s)', (name, hash, color) => {
    expect(courseNameHash(name)).toBe(hash);
    expect(courseColor(name)).toBe(color);
  });

  it('a slot without course is grey and reads N/A', () => {
    expect(courseColor(null)).toBe('grey');
    expect(slotLines(slot('x', '08:00', '09:00', { course: null, teacher: null }))).toEqual(['N/A', 'N/A', '08:00 - 09:00']);
  });

  it('lists the sub-group and the joint classes', () => {
    const lines = slotLines(slot('x', '08:00:00', '09:30:00', { group: { id: 'g', name: 'Cuisine' }, jointWith: [{ fullName: '6e B' }, { fullName: '6e C' }] }));
    expect(lines).toEqual(['Maths', '👥 Cuisine', '🤝 Avec 6e B, 6e C', 'Awa Dossou', '08:00 - 09:30']);
  });
});

describe('sub-group filter', () => {
  const entries = [
    slot('whole', '08:00', '09:00'),
    slot('kitchen', '09:00', '10:00', { group: { id: 'g1', name: 'Cuisine' } }),
    slot('service', '09:00', '10:00', { group: { id: 'g2', name: 'Service' } }),
  ];
  it.each([
    [undefined, ['whole', 'kitchen', 'service']],
    ['g1', ['whole', 'kitchen']],
    ['g2', ['whole', 'service']],
  ])('group %s shows %j', (group, ids) => {
    expect(filterByGroup(entries, group).map((e) => e.id)).toEqual(ids);
  });
});

describe('PDF', () => {
  it.each([
    ['Tle  D', 'emploi-du-temps-Tle-D.pdf'],
    ['6ème A', 'emploi-du-temps-6eme-A.pdf'],
    ['1ère D/2', 'emploi-du-temps-1ere-D-2.pdf'],
    [' 3e\tB ', 'emploi-du-temps-3e-B.pdf'],
    ['../CM2:A', 'emploi-du-temps-CM2-A.pdf'],
  ])('%j is saved as %s', (name, file) => {
    expect(timetablePdfFileName(name)).toBe(file);
  });

});
