import { fileSlug } from '@/core/api';

/** A classroom as the student list's selectors read it. */
export interface ClassroomRow {
  id: string;
  fullName: string;
  level: string;
  levelLabel?: string | null;
  series?: string | null;
  section?: string | null;
}

/** The classrooms of one level and series. */
export interface ClassLevelGroup {
  key: string;
  label: string;
  classrooms: ClassroomRow[];
}

/** Groups by level and series, in order of first appearance; sections sorted as text, none first. */
export function classLevelGroups(classrooms: ClassroomRow[]): ClassLevelGroup[] {
  const groups = new Map<string, ClassLevelGroup>();
  for (const c of classrooms) {
    const key = `${c.level}__${c.series ?? ''}`;
    let group = groups.get(key);
    if (!group) {
      const base = c.levelLabel || c.level;
      group = { key, label: c.series ? `${base} ${c.series}` : base, classrooms: [] };
      groups.set(key, group);
    }
    group.classrooms.push(c);
  }
  for (const g of groups.values()) {
    g.classrooms.sort((a, b) => {
      if (!a.section) return b.section ? -1 : 0;
      if (!b.section) return 1;
      return a.section < b.section ? -1 : a.section > b.section ? 1 : 0;
    });
  }
  return [...groups.values()];
}

/** "6e (2 groupes)" when the group holds several classrooms. */
export const groupOptionLabel = (g: ClassLevelGroup) => (g.classrooms.length > 1 ? `${g.label} (${g.classrooms.length} groupes)` : g.label);

/** "Groupe A", or the classroom's full name without a section. */
export const sectionOptionLabel = (c: ClassroomRow) => (c.section ? `Groupe ${c.section}` : c.fullName);

/** Running number of a row across pages. */
export const rowNumber = (page: number, pageSize: number, index: number) => (page - 1) * pageSize + index + 1;

/** "1 élève", "12 élèves". */
export const studentCount = (n: number) => `${n} élève${n > 1 ? 's' : ''}`;

function slugOf(text: string | null | undefined, fallback: string): string {
  const collapsed = (text?.trim() ? text : fallback).replace(/\s+/g, '-').toLowerCase();
  return fileSlug(collapsed) || fallback;
}

export const classListFileName = (classroomName: string | null | undefined) => `liste-eleves-${slugOf(classroomName, 'classe')}.pdf`;
export const schoolListFileName = (schoolName: string | null | undefined) => `liste-eleves-${slugOf(schoolName, 'ecole')}.csv`;
