import type { BadgeVariant } from '@/shared/ui';
import type { ExtraSessionType, RequestKind, RequestStatus } from './requests.types';

/** Texts of the direction views, per kind of request. */
export const KIND_TEXTS = {
  extra: {
    title: 'Seances supplementaires',
    approved: 'Approuvee',
    approvedTab: 'Approuvees',
    cancelledTab: 'Annulees',
    empty: 'Aucune demande de seance supplementaire trouvee.',
    approve: 'Approuver',
    approveTitle: 'Approuver la seance',
    approveSubmit: "Confirmer l'approbation",
    approveBusy: 'Approbation...',
    approveDone: 'Seance approuvee avec succes',
    approveFailed: "Erreur lors de l'approbation",
    rejectTitle: 'Rejeter la seance',
    rejectDone: 'Seance rejetee',
  },
  cancellation: {
    title: 'Annulations de seances',
    approved: 'Confirmee',
    approvedTab: 'Confirmees',
    cancelledTab: 'Retirees',
    empty: "Aucune demande d'annulation de seance trouvee.",
    approve: 'Confirmer',
    approveTitle: "Confirmer l'annulation",
    approveSubmit: "Confirmer l'annulation",
    approveBusy: 'Confirmation...',
    approveDone: 'Annulation confirmee. Les parents seront notifies.',
    approveFailed: 'Erreur lors de la confirmation',
    rejectTitle: 'Rejeter la demande',
    rejectDone: 'Demande rejetee',
  },
} as const satisfies Record<RequestKind, Record<string, string>>;

/** The direction's badge of a status. */
export function directionStatusLabel(kind: RequestKind, status: RequestStatus): string {
  if (status === 'approved') return KIND_TEXTS[kind].approved;
  return { pending: 'En attente', rejected: 'Rejetee', cancelled: 'Annulee' }[status] ?? status;
}

/** Badge colours: amber pending, green approved, red rejected, grey withdrawn. */
export function statusVariant(status: RequestStatus): BadgeVariant {
  return ({ pending: 'warning', approved: 'success', rejected: 'danger', cancelled: 'muted' } as const)[status] ?? 'muted';
}

/** The status tabs of a direction view ("" = every status). */
export function statusTabs(kind: RequestKind): Array<{ value: '' | RequestStatus; label: string }> {
  return [
    { value: '', label: 'Toutes' },
    { value: 'pending', label: 'En attente' },
    { value: 'approved', label: KIND_TEXTS[kind].approvedTab },
    { value: 'rejected', label: 'Rejetees' },
    { value: 'cancelled', label: KIND_TEXTS[kind].cancelledTab },
  ];
}

export function requestCountLabel(total: number): string {
  return `${total} demande${total > 1 ? 's' : ''}`;
}

/** A decided request's comment in the table: 30 characters, then "...". */
export function shortComment(comment: string, max = 30): string {
  return comment.length > max ? `${comment.slice(0, max)}...` : comment;
}

export function typeLabel(type: ExtraSessionType): string {
  return type === 'td' ? 'Travaux dirigés' : 'Rattrapage';
}

const REQUEST_DATE = new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });

/** "2026-01-05" → "5 janv. 2026". */
export function formatRequestDate(iso: string): string {
  const [y, m, d] = iso.split('-').map(Number);
  if (!y || !m || !d) return iso;
  return REQUEST_DATE.format(new Date(Date.UTC(y, m - 1, d)));
}

/** Day of the week of a calendar date, Monday 1 … Sunday 7. */
export function isoWeekday(iso: string): number {
  const [y, m, d] = iso.split('-').map(Number);
  const day = new Date(Date.UTC(y, m - 1, d)).getUTCDay();
  return day === 0 ? 7 : day;
}

export interface ExtraSessionForm {
  type: ExtraSessionType;
  classroomId: string;
  courseId: string;
  proposedDate: string;
  startTime: string;
  endTime: string;
  reason: string;
  description: string;
}

/** The first failed check of the extra-session form, in the order the teacher reads them; null when it passes. */
export function extraSessionFormError(form: ExtraSessionForm): string | null {
  if (!form.classroomId) return 'Sélectionnez une classe';
  if (!form.courseId) return 'Sélectionnez une matière';
  if (!form.reason.trim()) return 'Le motif est requis';
  if (!(form.startTime < form.endTime)) return "L'heure de fin doit être après l'heure de début";
  return null;
}

export interface CancellationForm {
  sessionDate: string;
  timetableId: string;
  reason: string;
  description: string;
}

/** The first failed check of the cancellation form; `today` is the school's date. */
export function cancellationFormError(form: CancellationForm, today: string): string | null {
  if (!form.sessionDate) return 'Sélectionnez une date';
  if (form.sessionDate < today) return 'La date ne peut pas être dans le passé';
  if (!form.timetableId) return 'Sélectionnez la séance à annuler';
  if (!form.reason.trim()) return 'Le motif est requis';
  return null;
}

export interface WeekSlot {
  id: string;
  dayOfWeek: number;
  startTime: string;
  endTime: string;
  course?: { id: string; name: string } | null;
  classroom?: { id: string; name?: string; fullName: string } | null;
}

/** The teacher's slots held on the weekday of a date. */
export function slotsOfDate<T extends WeekSlot>(slots: T[], iso: string): T[] {
  if (!iso) return [];
  const day = isoWeekday(iso);
  return slots.filter((s) => s.dayOfWeek === day);
}

/** The classes of the teacher's timetable, in the order first met. */
export function classesOfTimetable(slots: WeekSlot[]): Array<{ id: string; fullName: string }> {
  const seen = new Map<string, string>();
  for (const s of slots) if (s.classroom && !seen.has(s.classroom.id)) seen.set(s.classroom.id, s.classroom.fullName);
  return [...seen].map(([id, fullName]) => ({ id, fullName }));
}

/** The distinct courses of one class's slots. */
export function coursesOfClass(slots: WeekSlot[], classroomId: string): Array<{ id: string; name: string }> {
  const seen = new Map<string, string>();
  for (const s of slots) if (s.classroom?.id === classroomId && s.course && !seen.has(s.course.id)) seen.set(s.course.id, s.course.name);
  return [...seen].map(([id, name]) => ({ id, name }));
}

/** "08:00" of "08:00:00". */
export function hhmm(time: string | null | undefined): string {
  return (time ?? '').slice(0, 5);
}
