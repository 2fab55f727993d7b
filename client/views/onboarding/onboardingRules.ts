import { canManageEnrolment, canManageFinance, isDirector } from '@/core/session/roles';
import type { ClassroomConfig, SeriesOption } from '@/views/pedagogy';
import type { BulkClassroomsAnswer, ClassroomDraft } from './onboarding.types';

export type OnboardingStep = 'classrooms' | 'import' | 'teachers' | 'fees';

export const ONBOARDING_STEPS: { code: OnboardingStep; label: string; allowed: (roles: readonly string[]) => boolean }[] = [
  { code: 'classrooms', label: '1. Classes', allowed: isDirector },
  { code: 'import', label: '2. Import des élèves', allowed: canManageEnrolment },
  { code: 'teachers', label: '3. Import des enseignants', allowed: isDirector },
  { code: 'fees', label: '4. Frais de scolarité', allowed: canManageFinance },
];

export function allowedSteps(roles: readonly string[]) {
  return ONBOARDING_STEPS.filter((s) => s.allowed(roles));
}

/** The route's step when the user may see it, else the first step he may see. */
export function firstStep(roles: readonly string[], wanted: OnboardingStep): OnboardingStep | undefined {
  const allowed = allowedSteps(roles);
  return allowed.find((s) => s.code === wanted)?.code ?? allowed[0]?.code;
}

/** The series offered for a level, grouped by category in order of first occurrence. */
export function seriesGroups(config: ClassroomConfig, level: string): { category: string; label: string; options: SeriesOption[] }[] {
  const groups: { category: string; label: string; options: SeriesOption[] }[] = [];
  for (const s of config.seriesOptions) {
    if (s.levels && s.levels.length > 0 && !s.levels.includes(level)) continue;
    let g = groups.find((x) => x.category === s.category);
    if (!g) {
      g = { category: s.category, label: s.categoryLabel, options: [] };
      groups.push(g);
    }
    g.options.push(s);
  }
  return groups;
}

/** A draft from the form, or the reason it cannot be added. */
export function makeDraft(config: ClassroomConfig, level: string, series: string, section: string): ClassroomDraft | string {
  if (!level) return 'Choisissez un niveau';
  const needsSeries = config.levelsRequiringSeries.includes(level);
  if (needsSeries && !series) return 'La série / filière est requise pour ce niveau';
  const trimmed = section.trim();
  return { level, series: needsSeries ? series : null, section: trimmed || null };
}

export function draftLabel(config: ClassroomConfig, d: ClassroomDraft): string {
  return [config.levelLabels[d.level] || d.level, d.series, d.section].filter(Boolean).join(' ');
}

/** The success toast of a bulk creation, then the error toast when some drafts were refused. */
export function bulkToasts(answer: BulkClassroomsAnswer): { success: string; error?: string } {
  const skipped = answer.skipped ?? [];
  const errors = answer.errors ?? [];
  let success = `${answer.createdCount ?? 0} classe(s) créée(s)`;
  if (skipped.length > 0) success += `, ${skipped.length} déjà existante(s)`;
  return { success, error: errors.length > 0 ? `${errors.length} classe(s) en erreur` : undefined };
}

/** A write queued offline answers an empty record. */
export function isQueuedAnswer(answer: unknown): boolean {
  return !answer || (typeof answer === 'object' && Object.keys(answer as object).length === 0);
}
