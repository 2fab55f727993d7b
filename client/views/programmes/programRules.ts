import type { SubjectProgram } from './programmes.types';

/**
 * The duration typed in a chapter's field: its integer part when above 0, else no duration (null).
 * "" / "0" / "-3" / "abc" give null; "2.5" gives 2.
 */
export function parseDuration(text: string): number | null {
  const value = Number.parseInt(text.trim(), 10);
  return Number.isFinite(value) && value > 0 ? value : null;
}

/** What a rename sends: the trimmed title, or nothing when it is blank or unchanged. */
export function renamedTitle(typed: string, current: string): string | null {
  const title = typed.trim();
  return title && title !== current ? title : null;
}

/** What leaving the description sends: the trimmed text (null when empty), or nothing when unchanged. */
export function changedDescription(typed: string, stored: string | null): { description: string | null } | null {
  const description = typed.trim() || null;
  return description === (stored ?? null) ? null : { description };
}

export const PACING_BADGES = {
  behind: { text: 'En retard', variant: 'danger' },
  ahead: { text: 'En avance', variant: 'success' },
  on_track: { text: 'À jour', variant: 'info' },
} as const;

export function pacingBadge(status: string | null | undefined) {
  return status && status in PACING_BADGES ? PACING_BADGES[status as keyof typeof PACING_BADGES] : null;
}

export const STATUS_VARIANTS = { done: 'success', in_progress: 'warning', pending: 'muted' } as const;

/** A write queued offline answers `{}`: only a real programme replaces the one on screen. */
export function isProgram(answer: unknown): answer is SubjectProgram {
  return Boolean(answer && typeof answer === 'object' && 'items' in answer && Array.isArray((answer as SubjectProgram).items));
}
