import { schoolToday } from '@/shared/format';
import type { Punishment, PunishmentForm, PunishmentStatus, PunishmentType } from './punishments.types';

export const PUNISHMENT_TYPES: { value: PunishmentType; label: string }[] = [
  { value: 'warning', label: 'Avertissement' },
  { value: 'detention', label: 'Retenue' },
  { value: 'temporary_exclusion', label: 'Exclusion temporaire' },
  { value: 'extra_work', label: 'Travail supplémentaire' },
  { value: 'other', label: 'Autre' },
];

export const STATUS_VARIANTS = { pending: 'warning', completed: 'success', cancelled: 'muted' } as const;

export function punishmentForm(p: Punishment | null): PunishmentForm {
  if (!p) return { studentId: '', type: 'warning', points: '', reason: '', date: schoolToday(), dueDate: '', description: '' };
  return {
    studentId: p.student.id,
    type: p.type,
    points: p.pointsToDeduct === null ? '' : String(p.pointsToDeduct),
    reason: p.reason,
    date: p.date,
    dueDate: p.dueDate ?? '',
    description: p.description ?? '',
  };
}

/** The first thing missing, in the order the dialog checks it. */
export function punishmentFormError(form: PunishmentForm, creating: boolean): string | null {
  if (creating && !form.studentId) return 'Veuillez sélectionner un élève';
  if (!form.reason.trim()) return 'Le motif est requis';
  return null;
}

/** Points typed for a detention: the integer part of the value ("2.9" -> 2), none when empty or not a number. */
export function typedPoints(form: PunishmentForm): number | null {
  if (form.type !== 'detention') return null;
  const value = Number.parseInt(form.points.trim(), 10);
  return Number.isFinite(value) ? value : null;
}

/** The body of a new punishment: empty description and due date left out, points only for a detention with a value. */
export function createBody(form: PunishmentForm, classroomId: string, membershipId: string): Record<string, unknown> {
  const body: Record<string, unknown> = {
    classroomId,
    studentId: form.studentId,
    membershipId,
    type: form.type,
    reason: form.reason.trim(),
    date: form.date,
  };
  const description = form.description.trim();
  if (description) body.description = description;
  if (form.dueDate) body.dueDate = form.dueDate;
  const points = typedPoints(form);
  if (points !== null) body.pointsToDeduct = points;
  return body;
}

/** The body of an edit: empty description and due date as null, points null unless a detention has some. */
export function editBody(form: PunishmentForm): Record<string, unknown> {
  return {
    type: form.type,
    reason: form.reason.trim(),
    description: form.description.trim() || null,
    date: form.date,
    dueDate: form.dueDate || null,
    pointsToDeduct: typedPoints(form),
  };
}

/** "Effectuée" turns a pending punishment into a completed one; "En cours" sends any other back to pending. */
export function nextStatus(status: PunishmentStatus): PunishmentStatus {
  return status === 'pending' ? 'completed' : 'pending';
}
