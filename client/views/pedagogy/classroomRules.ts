import type { GroupMembership, SeriesGroup, SeriesOption } from './classrooms.types';

/** The options valid for a level: those with no level list, or whose list names it. */
export function filterSeriesForLevel(options: SeriesOption[] | null | undefined, level: string): SeriesOption[] {
  if (!options) return [];
  return options.filter((o) => !o.levels || o.levels.length === 0 || o.levels.includes(level));
}

/** Groups options by category, in order of first appearance; options keep their order. */
export function groupSeriesByCategory(options: SeriesOption[]): SeriesGroup[] {
  const groups: SeriesGroup[] = [];
  const byCategory = new Map<string, SeriesGroup>();
  for (const option of options) {
    let group = byCategory.get(option.category);
    if (!group) {
      group = { category: option.category, categoryLabel: option.categoryLabel, options: [] };
      byCategory.set(option.category, group);
      groups.push(group);
    }
    group.options.push(option);
  }
  return groups;
}

export interface StoredClass {
  level: string;
  series: string | null;
}

/** The series offered for a level; when editing, a class's stored series stays offered while its level is unchanged. */
export function offeredSeries(seriesOptions: SeriesOption[], seriesInUse: SeriesOption[], level: string, stored?: StoredClass): SeriesOption[] {
  const offered = filterSeriesForLevel(seriesOptions, level);
  if (stored?.series && stored.level === level && !offered.some((o) => o.code === stored.series)) {
    const kept = seriesInUse.find((o) => o.code === stored.series);
    if (kept) return [...offered, kept];
  }
  return offered;
}

/** The series after a change of level, configuration or options: cleared when not needed or not offered. */
export function consistentSeries(args: {
  level: string;
  series: string;
  levelsRequiringSeries: string[] | undefined;
  offered: SeriesOption[];
  configLoaded: boolean;
  stored?: StoredClass;
}): string {
  const { level, series, levelsRequiringSeries, offered, configLoaded, stored } = args;
  if (!series) return series;
  if (!configLoaded) return series;
  if (!(levelsRequiringSeries ?? []).includes(level)) return '';
  const isStored = stored?.series === series && stored.level === level;
  if (!offered.some((o) => o.code === series) && !isStored) return '';
  return series;
}

/** Body of a class save: empty series and section are sent as null. */
export function classroomBody(values: { level: string; series: string; section: string }, levelsRequiringSeries: string[] | undefined) {
  const needsSeries = (levelsRequiringSeries ?? []).includes(values.level);
  return {
    level: values.level,
    series: needsSeries && values.series ? values.series : null,
    section: values.section.trim() ? values.section.trim() : null,
  };
}

/** Pending placements: registration id → chosen sub-group id (null = none). */
export type PendingPlacements = Record<string, string | null>;

export function effectiveGroup(member: GroupMembership, pending: PendingPlacements): string | null {
  return member.registrationId in pending ? pending[member.registrationId] : member.groupId;
}

export function placementCounts(members: GroupMembership[], pending: PendingPlacements) {
  const perGroup = new Map<string, number>();
  let withoutGroup = 0;
  for (const m of members) {
    const g = effectiveGroup(m, pending);
    if (g) perGroup.set(g, (perGroup.get(g) ?? 0) + 1);
    else withoutGroup += 1;
  }
  return { perGroup, withoutGroup };
}

export function pendingAssignments(pending: PendingPlacements) {
  return Object.entries(pending).map(([registrationId, groupId]) => ({ registrationId, groupId }));
}

export const cycleBadges: Record<string, { label: string; className: string }> = {
  MATERNELLE: { label: 'Maternelle', className: 'bg-pink-100 text-pink-700' },
  PRIMAIRE: { label: 'Primaire', className: 'bg-blue-100 text-blue-700' },
  COLLEGE: { label: 'Collège', className: 'bg-emerald-100 text-emerald-700' },
  LYCEE: { label: 'Lycée', className: 'bg-violet-100 text-violet-700' },
};
