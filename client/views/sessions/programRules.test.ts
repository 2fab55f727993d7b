import { describe, expect, it } from 'vitest';
import { shownItems, toggledLeafIds, type ShownItem } from './programRules';
import type { ProgramItem } from './sessions.types';

const leaf = (id: string, status: ProgramItem['status'], covering: string[] = []): ProgramItem => ({
  id,
  title: `Élément ${id}`,
  isLeaf: true,
  children: [],
  status,
  coveringSessionIds: covering,
  sessionCount: covering.length,
});
const branch = (id: string, children: ProgramItem[]): ProgramItem => ({
  id,
  title: `Chapitre ${id}`,
  isLeaf: false,
  children,
  status: 'pending',
  coveringSessionIds: [],
  sessionCount: 0,
});

const outline = (items: ShownItem[]): unknown[] => items.map((s) => (s.item.isLeaf ? [s.item.id, s.coveredHere] : [s.item.id, s.openCount, outline(s.children)]));

describe('programme coverage for session S', () => {
  const tree = [
    branch('A', [leaf('a1', 'done', ['old']), leaf('a2', 'done', ['S']), leaf('a3', 'in_progress', ['old']), leaf('a4', 'pending')]),
    branch('B', [leaf('b1', 'done', ['old']), branch('B2', [leaf('b21', 'done', ['older'])])]),
    branch('C', [branch('C1', [leaf('c11', 'pending')])]),
  ];

  it('hides leaves done elsewhere and branches left empty, and counts what is still to cover', () => {
    expect(outline(shownItems(tree, 'S'))).toEqual([
      ['A', 2, [['a2', true], ['a3', false], ['a4', false]]],
      ['C', 1, [['C1', 1, [['c11', false]]]]],
    ]);
  });

  it('shows a tick on a branch whose visible leaves are all done', () => {
    const shown = shownItems([branch('D', [leaf('d1', 'done', ['S']), leaf('d2', 'done', ['old'])])], 'S');
    expect(outline(shown)).toEqual([['D', 0, [['d1', true]]]]);
  });

  it('toggles one leaf within the set this session covered', () => {
    expect(toggledLeafIds(tree, 'S', 'a4')).toEqual(['a2', 'a4']);
    expect(toggledLeafIds(tree, 'S', 'a2')).toEqual([]);
  });
});
