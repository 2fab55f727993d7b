export type PunishmentType = 'warning' | 'detention' | 'temporary_exclusion' | 'extra_work' | 'other';
export type PunishmentStatus = 'pending' | 'completed' | 'cancelled';

export interface Punishment {
  id: string;
  student: { id: string; firstname: string; lastname: string };
  type: PunishmentType;
  typeLabel: string;
  status: PunishmentStatus;
  statusLabel: string;
  reason: string;
  description: string | null;
  date: string;
  dueDate: string | null;
  pointsToDeduct: number | null;
}

/** The dialog's fields, as typed. */
export interface PunishmentForm {
  studentId: string;
  type: PunishmentType;
  points: string;
  reason: string;
  date: string;
  dueDate: string;
  description: string;
}
