import type { TimetableEntry } from './timetable.types';

/** The grid spans 07:00 to 19:00 over a fixed height. */
export const GRID_START_MINUTES = 7 * 60;
export const GRID_SPAN_MINUTES = 12 * 60;
export const GRID_HEIGHT = 600;
export const GRID_MIN_WIDTH = 800;

/** The days the grid shows (Sunday has no column). */
export const GRID_DAYS = [
  { day: 1, label: 'Lundi', short: 'Lun' },
  { day: 2, label: 'Mardi', short: 'Mar' },
  { day: 3, label: 'Mercredi', short: 'Mer' },
  { day: 4, label: 'Jeudi', short: 'Jeu' },
  { day: 5, label: 'Vendredi', short: 'Ven' },
  { day: 6, label: 'Samedi', short: 'Sam' },
] as const;

/** Hour lines 07:00 … 18:00. */
export const HOUR_LABELS = Array.from({ length: 12 }, (_, i) => `${String(7 + i).padStart(2, '0')}:00`);

/** "HH:MM[:SS]" → minutes since midnight. */
export function timeToMinutes(time: string): number {
  const [h, m] = time.split(':');
  return Number(h) * 60 + Number(m ?? 0);
}

/** "08:00:00" → "08:00". */
export function shortTime(time: string | null | undefined): string {
  return (time ?? '').slice(0, 5);
}

/** Top and height of a slot, in grid units. */
export function verticalPlacement(startTime: string, endTime: string, height = GRID_HEIGHT) {
  const start = timeToMinutes(startTime);
  const end = timeToMinutes(endTime);
  return {
    top: ((start - GRID_START_MINUTES) / GRID_SPAN_MINUTES) * height,
    height: ((end - start) / GRID_SPAN_MINUTES) * height,
  };
}

export interface PlacedEntry<T> {
  entry: T;
  /** Column of the slot inside its cluster of overlapping slots. */
  column: number;
  /** Number of columns of that cluster. */
  columns: number;
}

/**
 * Places one day's slots side by side: slots are swept in (start, end) order into clusters of overlapping
 * slots, and each slot takes the first column of its cluster that is free at its start.
 */
export function layoutDay<T extends Pick<TimetableEntry, 'startTime' | 'endTime'>>(entries: T[]): PlacedEntry<T>[] {
  const sorted = entries
    .map((entry) => ({ entry, start: timeToMinutes(entry.startTime), end: timeToMinutes(entry.endTime) }))
    .sort((a, b) => a.start - b.start || a.end - b.end);
  const placed: PlacedEntry<T>[] = [];
  let cluster: Array<PlacedEntry<T>> = [];
  let columnEnds: number[] = [];
  let latestEnd = -Infinity;
  const closeCluster = () => {
    for (const p of cluster) p.columns = columnEnds.length;
    placed.push(...cluster);
    cluster = [];
    columnEnds = [];
  };
  for (const item of sorted) {
    if (cluster.length > 0 && item.start >= latestEnd) closeCluster();
    latestEnd = cluster.length === 0 ? item.end : Math.max(latestEnd, item.end);
    let column = columnEnds.findIndex((end) => end <= item.start);
    if (column === -1) {
      column = columnEnds.length;
      columnEnds.push(item.end);
    } else columnEnds[column] = item.end;
    cluster.push({ entry: item.entry, column, columns: 0 });
  }
  closeCluster();
  return placed;
}

/** Colours of course blocks, picked by a hash of the course name. */
export const COURSE_COLORS = ['blue', 'green', 'yellow', 'purple', 'pink', 'indigo', 'orange', 'teal'] as const;
export type CourseColor = (typeof COURSE_COLORS)[number] | 'grey';

/**
 * Hash of a course name: h ← u + (int32(int32(h) × 32)) − h for each UTF-16 unit u, the sum and the
 * difference being exact (not wrapped to 32 bits).
 */
export function courseNameHash(name: string): number {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = name.charCodeAt(i) + ((h << 5) - h);
  return h;
}

export function courseColor(courseName: string | null | undefined): CourseColor {
  if (!courseName) return 'grey';
  return COURSE_COLORS[Math.abs(courseNameHash(courseName)) % COURSE_COLORS.length];
}

/** Slots shown for a sub-group choice: all, or that sub-group's slots with the whole-class ones. */
export function filterByGroup<T extends Pick<TimetableEntry, 'group'>>(entries: T[], groupId: string | null | undefined): T[] {
  if (!groupId) return entries;
  return entries.filter((e) => !e.group || e.group.id === groupId);
}

/**
 * File name of the exported timetable: every run of white space of the class name becomes one hyphen; letters
 * keep their case, accents are folded and any other character that a file name cannot safely hold becomes "-".
 */
export function timetablePdfFileName(fullName: string): string {
  const name = fullName
    .trim()
    .replace(/\s+/g, '-')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9-]+/g, '-')
    .replace(/-{2,}/g, '-')
    .replace(/^-+|-+$/g, '');
  return `emploi-du-temps-${name}.pdf`;
}

/** The lines of a slot block, in the order the block shows them. */
export function slotLines(entry: TimetableEntry): string[] {
  const lines = [entry.course?.name ?? 'N/A'];
  if (entry.group) lines.push(`👥 ${entry.group.name}`);
  if (entry.jointWith?.length) lines.push(`🤝 Avec ${entry.jointWith.map((c) => c.fullName).join(', ')}`);
  lines.push(entry.teacher?.fullname ?? 'N/A');
  lines.push(`${shortTime(entry.startTime)} - ${shortTime(entry.endTime)}`);
  return lines;
}

/** The tooltip of a slot block: the same facts, one per line. */
export function slotTooltipLines(entry: TimetableEntry): string[] {
  const lines = [entry.course?.name ?? 'N/A'];
  if (entry.group) lines.push(`👥 ${entry.group.name}`);
  if (entry.jointWith?.length) lines.push(`Commun avec ${entry.jointWith.map((c) => c.fullName).join(', ')}`);
  lines.push(entry.teacher?.fullname ?? 'N/A');
  lines.push(`${shortTime(entry.startTime)} - ${shortTime(entry.endTime)}`);
  return lines;
}
