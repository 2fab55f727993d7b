import type { DirectorDashboardAnswer } from './types';

export interface AdoptionInput {
  /** Signature of the last answer checked (none before the first). */
  lastSignature: string | undefined;
  /** The direction-side stored selection. */
  storedId: string | null | undefined;
  /** The school the view currently asks for. */
  viewSchoolId: string | null | undefined;
}

export interface AdoptionResult {
  signature: string | undefined;
  /** The school to store and switch to, when the answer is adopted. */
  adoptId?: string;
}

/**
 * Adoption of the dashboard's school: an answer with access and a school is checked once per change of
 * its school or of the available list; it is adopted when the stored selection is none or no longer
 * available and the view does not already ask for that school.
 */
export function adoptDashboardSchool(answer: DirectorDashboardAnswer | undefined, input: AdoptionInput): AdoptionResult {
  const schoolId = answer?.school?.id;
  if (!answer?.hasAccess || !schoolId) return { signature: input.lastSignature };
  const availableIds = (answer.availableSchools ?? []).map((s) => s.id);
  const signature = `${schoolId}|${availableIds.join(',')}`;
  if (signature === input.lastSignature) return { signature };
  const storedUsable = !!input.storedId && availableIds.includes(input.storedId);
  if (!storedUsable && input.viewSchoolId !== schoolId) return { signature, adoptId: schoolId };
  return { signature };
}
