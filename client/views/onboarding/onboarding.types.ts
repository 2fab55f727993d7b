/** A class to create: level code, series code (null when the level takes none), section (null when none). */
export interface ClassroomDraft {
  level: string;
  series: string | null;
  section: string | null;
}

export interface BulkClassroomsAnswer {
  createdCount?: number;
  skipped?: unknown[];
  errors?: unknown[];
}
