import { formatAccountingDate, schoolToday } from '@/shared/format';
import type { ExerciseCompletion } from './exercises.types';

/** Share of the class that did the exercise, rounded to the nearest integer (0 without students). */
export function completionRate(done: number, total: number): number {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}

/** The due date is shown in red from the first moment of that day at the school. */
export function isDue(dueDate: string | null, now: Date = new Date()): boolean {
  return Boolean(dueDate) && dueDate! <= schoolToday(now);
}

/** "5 janv. 2026". */
export function shortDate(iso: string): string {
  return formatAccountingDate(iso).replace(/^0/, '');
}

/** The period chosen when the policy arrives: the current one, else the first, else none. */
export function defaultPeriod(answer: { periods?: { id: string }[]; currentPeriodId?: string | null } | undefined): string {
  const periods = answer?.periods ?? [];
  if (answer?.currentPeriodId && periods.some((p) => p.id === answer.currentPeriodId)) return answer.currentPeriodId;
  return periods[0]?.id ?? '';
}

export interface CompletionLineState extends ExerciseCompletion {
  changed: boolean;
}

export function completionLines(items: ExerciseCompletion[]): CompletionLineState[] {
  return items.map((item) => ({ ...item, changed: false }));
}

/** Toggles one student and marks his line changed. */
export function toggleLine(lines: CompletionLineState[], studentId: string): CompletionLineState[] {
  return lines.map((l) => (l.studentId === studentId ? { ...l, isCompleted: !l.isCompleted, changed: true } : l));
}

/** "Tout cocher" / "Tout décocher": every line set, every line changed. */
export function setAll(lines: CompletionLineState[], isCompleted: boolean): CompletionLineState[] {
  return lines.map((l) => ({ ...l, isCompleted, changed: true }));
}

/** What "Enregistrer" sends: the changed lines only, their comment unchanged. */
export function changedLines(lines: CompletionLineState[]) {
  return lines.filter((l) => l.changed).map((l) => ({ studentId: l.studentId, isCompleted: l.isCompleted, comment: l.comment }));
}

/** "2/3 faits · 1 modification". */
export function counterText(lines: CompletionLineState[]): { done: string; changes: string | null } {
  const done = lines.filter((l) => l.isCompleted).length;
  const changed = lines.filter((l) => l.changed).length;
  return {
    done: `${done}/${lines.length} fait${done > 1 ? 's' : ''}`,
    changes: changed > 0 ? `${changed} modification${changed > 1 ? 's' : ''}` : null,
  };
}
