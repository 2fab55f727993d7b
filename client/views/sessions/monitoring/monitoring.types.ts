export type MonitoredStatus = 'in_progress' | 'completed' | 'cancelled';

/** One line of a school's sessions (a cancelled occurrence has the status `cancelled`). */
export interface MonitoredSession {
  id: string;
  timetableId: string;
  sessionDate: string;
  scheduledStartTime: string;
  scheduledEndTime: string;
  teacher: string | null;
  course: string | null;
  classroom: string | null;
  teacherArrivalTime: string | null;
  teacherDepartureTime: string | null;
  status: MonitoredStatus;
  startCheckStatus: string;
  startCheckLabel: string;
  startedBy: string | null;
}

export interface MonitoringContext {
  schools: Array<{ id: string; name: string }>;
  canStartOnBehalf: boolean;
}

export interface SessionFilter {
  from: string;
  to: string;
  classroomId?: string;
  membershipId?: string;
}

export interface CompletedSession {
  id: string;
  sessionDate: string;
  scheduledStartTime: string;
  scheduledEndTime: string;
  course: { name: string } | null;
  classroom: { fullName: string } | null;
  attendance: { present: number; late: number; absent: number; total: number };
  lessonContent: string;
}

export interface CompletedSessionsAnswer {
  items: CompletedSession[];
  statistics?: { sessionCount: number; totalHours: number; totalPresent: number; totalLate: number; totalAbsent: number } | null;
}
