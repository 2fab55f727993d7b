import { fileSlug } from '@/core/api';
import { formatNumber } from '@/shared/format';

/** The list shows progress rounded to an integer, or "-" when the server gives none. */
export function progressListText(progress: number | null | undefined): string {
  return progress === null || progress === undefined ? '-' : `${Math.round(progress)}%`;
}

/** The summary card shows progress as received. */
export function progressCardText(progress: number): string {
  return `${progress}%`;
}

/** A remaining amount of 0 or less is a settled "0". */
export function remainingText(remaining: number | null | undefined): { text: string; owes: boolean } {
  const owes = (remaining ?? 0) > 0;
  return { text: owes ? formatNumber(remaining) : '0', owes };
}

/** File name of a classroom's payment report: only letters, digits and "-" survive. */
export function paymentReportFileName(classroomName: string | null | undefined): string {
  const collapsed = (classroomName?.trim() ? classroomName : 'classe').replace(/\s+/g, '-').toLowerCase();
  return `etat-paiement-${fileSlug(collapsed) || 'classe'}.pdf`;
}

/** "3 opérations", "1 opération". */
export const operationsText = (count: number) => `${count} opération${count > 1 ? 's' : ''}`;

/** Distinct levels of a classroom list, in order of first appearance, labelled with their label or code. */
export function levelsOf(classrooms: { level: string; levelLabel?: string | null }[]): { value: string; label: string }[] {
  const seen = new Map<string, string>();
  for (const c of classrooms) if (c.level && !seen.has(c.level)) seen.set(c.level, c.levelLabel?.trim() ? c.levelLabel : c.level);
  return [...seen].map(([value, label]) => ({ value, label }));
}
