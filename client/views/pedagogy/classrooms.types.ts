/** A class as the list and most screens receive it. */
export interface Classroom {
  id: string;
  name: string;
  fullName: string;
  cycle: string;
  level: string;
  levelLabel?: string | null;
  series: string | null;
  section: string | null;
}

/** A class as the selectors read it (the unpaged list of a school). */
export interface ClassroomOption {
  id: string;
  name?: string;
  fullName: string;
  level: string;
  levelLabel?: string | null;
}

export interface SeriesOption {
  code: string;
  label: string;
  category: string;
  categoryLabel: string;
  /** Levels the series applies to; empty means every level. */
  levels: string[];
}

export interface SeriesGroup {
  category: string;
  categoryLabel: string;
  options: SeriesOption[];
}

export interface ClassroomConfig {
  levelsByCycle: Record<string, string[]>;
  cycleLabels: Record<string, string>;
  levelLabels: Record<string, string>;
  levels: string[];
  levelsRequiringSeries: string[];
  seriesOptions: SeriesOption[];
  seriesInUse: SeriesOption[];
}

export interface ClassroomListPage {
  items: Classroom[];
  view?: { totalItems?: number; totalPages?: number };
}

export interface ClassroomGroup {
  id: string;
  name: string;
  timetablesCount: number;
}

export interface GroupMembership {
  registrationId: string;
  groupId: string | null;
  student: { fullname: string };
}
