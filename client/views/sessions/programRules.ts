import type { ProgramItem } from './sessions.types';

/** An item as the programme card shows it for one session. */
export interface ShownItem {
  item: ProgramItem;
  /** This session covered the item. */
  coveredHere: boolean;
  /** Visible children (branches only). */
  children: ShownItem[];
  /** Visible leaves under a branch whose status is not `done` (a leaf: 1 when not done). */
  openCount: number;
}

const coveredBy = (item: ProgramItem, sessionId: string) => (item.coveringSessionIds ?? []).includes(sessionId);

/**
 * The items shown for session `sessionId`: leaves done by other sessions are hidden, and so is a branch
 * whose leaves are all hidden.
 */
export function shownItems(items: ProgramItem[], sessionId: string): ShownItem[] {
  const shown: ShownItem[] = [];
  for (const item of items) {
    const coveredHere = coveredBy(item, sessionId);
    if (item.isLeaf) {
      if (item.status === 'done' && !coveredHere) continue;
      shown.push({ item, coveredHere, children: [], openCount: item.status === 'done' ? 0 : 1 });
      continue;
    }
    const children = shownItems(item.children ?? [], sessionId);
    if (children.length === 0) continue;
    shown.push({ item, coveredHere, children, openCount: children.reduce((n, c) => n + c.openCount, 0) });
  }
  return shown;
}

/** The ids of every leaf this session covered. */
export function coveredLeafIds(items: ProgramItem[], sessionId: string): string[] {
  return items.flatMap((item) =>
    item.isLeaf ? (coveredBy(item, sessionId) ? [item.id] : []) : coveredLeafIds(item.children ?? [], sessionId),
  );
}

/** The covered set after clicking a leaf: the leaf added, or removed when it was covered. */
export function toggledLeafIds(items: ProgramItem[], sessionId: string, leafId: string): string[] {
  const covered = coveredLeafIds(items, sessionId);
  return covered.includes(leafId) ? covered.filter((id) => id !== leafId) : [...covered, leafId];
}
