import type {
  AttendanceStatus,
  ClassSession,
  ClassStudent,
  OfflineAttendance,
  OfflineSessionRecord,
  SessionAttendance,
} from './sessions.types';

/** What a time field shows after typing: the digits only, at most four, a colon after the first two when there are more. */
export function maskTime(typed: string): string {
  const digits = typed.replace(/\D/g, '').slice(0, 4);
  return digits.length > 2 ? `${digits.slice(0, 2)}:${digits.slice(2)}` : digits;
}

/** A complete "HH:MM" that names a real time of day (00:00 to 23:59). */
export function isValidTime(text: string): boolean {
  const m = /^(\d\d):(\d\d)$/.exec(text);
  return !!m && Number(m[1]) <= 23 && Number(m[2]) <= 59;
}

/** The "HH:MM" of a date-time (after its "T") or of a bare time; empty when absent. */
export function timeOf(value: string | null | undefined): string {
  if (!value) return '';
  const t = value.indexOf('T');
  return t >= 0 ? value.slice(t + 1, t + 6) : value.slice(0, 5);
}

/** The local date-time the server stores for a time typed on the session's date. */
export function toDateTime(sessionDate: string, time: string): string {
  return `${sessionDate}T${time}:00`;
}

const unmarked = (student: ClassStudent): SessionAttendance => ({
  studentId: student.id,
  student: { id: student.id, firstname: student.firstname, lastname: student.lastname },
  registrationId: student.registrationId ?? null,
  status: 'unmarked',
  lateArrivalTime: null,
  comment: null,
});

/**
 * One line per student of the roster, in roster order: the server's attendance of that student when there is
 * one, else an unmarked line. Attendances of students no longer on the roster are left out. With no roster,
 * the server's list stays.
 */
export function mergeRoster(attendances: SessionAttendance[], roster: ClassStudent[] | undefined): SessionAttendance[] {
  if (!roster || roster.length === 0) return attendances;
  const byStudent = new Map(attendances.map((a) => [a.studentId, a]));
  return roster.map((student) => byStudent.get(student.id) ?? unmarked(student));
}

/** The address parameters of the view. */
export interface SessionParams {
  timetableId: string;
  classroomId: string;
  courseId: string;
  date: string;
  courseName: string;
  classroomName: string;
  startTime: string;
  endTime: string;
  sessionId: string;
  /** A slot of the summer courses (`summerCourse=1`): `timetableId` names a summer slot. */
  summerCourse?: boolean;
}

export const offlineSessionId = (clientId: string) => `offline-${clientId}`;

/** A session built on this device from the address and the cached roster, every student unmarked. */
export function buildOfflineSession(clientId: string, params: SessionParams, roster: ClassStudent[]): ClassSession {
  return {
    id: offlineSessionId(clientId),
    timetableId: params.timetableId,
    classroomId: params.classroomId,
    sessionDate: params.date,
    status: 'in_progress',
    lessonContent: '',
    teacherArrivalTime: null,
    teacherDepartureTime: null,
    scheduledStartTime: params.startTime || null,
    scheduledEndTime: params.endTime || null,
    startTimeLocked: false,
    ...(params.summerCourse ? { summerCourse: true } : {}),
    course: params.courseId || params.courseName ? { id: params.courseId, name: params.courseName } : null,
    classroom: { id: params.classroomId, name: params.classroomName, fullName: params.classroomName },
    attendances: roster.map(unmarked),
  };
}

/**
 * A session resumed from its queued record: the cached roster (or one "Eleve" placeholder per recorded
 * student) with the recorded statuses and late times, and the record's status, notes and times.
 */
export function rebuildFromRecord(record: OfflineSessionRecord, params: SessionParams, roster: ClassStudent[] | undefined): ClassSession {
  const students: ClassStudent[] =
    roster && roster.length > 0 ? roster : record.attendances.map((a) => ({ id: a.studentId, firstname: 'Eleve', lastname: '' }));
  const recorded = new Map(record.attendances.map((a) => [a.studentId, a]));
  const base = buildOfflineSession(record.clientId, { ...params, timetableId: record.timetableId, date: record.sessionDate }, students);
  return {
    ...base,
    status: record.status,
    lessonContent: record.lessonContent ?? '',
    teacherArrivalTime: record.teacherArrivalTime ?? null,
    teacherDepartureTime: record.teacherDepartureTime ?? null,
    attendances: base.attendances.map((line) => {
      const mark = recorded.get(line.studentId);
      return mark ? { ...line, status: mark.status, lateArrivalTime: mark.lateArrivalTime ?? null } : line;
    }),
  };
}

/** What the teacher has on screen; the queue record and the closing requests are built from it. */
export interface SessionDraft {
  arrival: string;
  departure: string;
  notes: string;
  attendances: SessionAttendance[];
}

/** The marked students, as the server takes them. */
export function markedAttendances(attendances: SessionAttendance[], withComments = false): Array<OfflineAttendance & { comment?: string }> {
  return attendances
    .filter((a) => a.status !== 'unmarked')
    .map((a) => ({
      studentId: a.studentId,
      status: a.status as OfflineAttendance['status'],
      ...(a.lateArrivalTime ? { lateArrivalTime: a.lateArrivalTime } : {}),
      ...(withComments && a.comment ? { comment: a.comment } : {}),
    }));
}

/** The queue record of an offline session: notes when not blank, times when valid, the marked students. */
export function buildOfflineRecord(
  clientId: string,
  session: Pick<ClassSession, 'timetableId' | 'sessionDate' | 'summerCourse'>,
  draft: SessionDraft,
  status: 'in_progress' | 'completed',
): OfflineSessionRecord {
  return {
    clientId,
    timetableId: session.timetableId,
    sessionDate: session.sessionDate,
    ...(session.summerCourse ? { summerCourse: true } : {}),
    status,
    ...(draft.notes.trim() ? { lessonContent: draft.notes } : {}),
    ...(isValidTime(draft.arrival) ? { teacherArrivalTime: toDateTime(session.sessionDate, draft.arrival) } : {}),
    ...(isValidTime(draft.departure) ? { teacherDepartureTime: toDateTime(session.sessionDate, draft.departure) } : {}),
    attendances: markedAttendances(draft.attendances),
  };
}

/** "Seance hors-ligne - 6e A (2026-01-05)". */
export function offlineDescription(session: Pick<ClassSession, 'classroom' | 'sessionDate'>): string {
  const name = session.classroom?.fullName || session.classroom?.name || 'classe';
  return `Seance hors-ligne - ${name} (${session.sessionDate})`;
}

/**
 * A student's line after choosing a status: "Retard" keeps the student's late time, else takes the current
 * time; any other status clears it.
 */
export function withStatus(line: SessionAttendance, status: Exclude<AttendanceStatus, 'unmarked'>, now: string): SessionAttendance {
  return { ...line, status, lateArrivalTime: status === 'late' ? line.lateArrivalTime || now : null };
}

/** "2 non marqués · 10 P · 1 A · 0 R · 13 élèves". */
export function rollCallSummary(attendances: SessionAttendance[]): string[] {
  const count = (s: AttendanceStatus) => attendances.filter((a) => a.status === s).length;
  const parts: string[] = [];
  const open = count('unmarked');
  if (open > 0) parts.push(`${open} non marqué${open > 1 ? 's' : ''}`);
  parts.push(`${count('present')} P`, `${count('absent')} A`, `${count('late')} R`);
  parts.push(`${attendances.length} élève${attendances.length > 1 ? 's' : ''}`);
  return parts;
}

/** Students whose first or last name holds the text, whatever the case. */
export function filterStudents(attendances: SessionAttendance[], search: string): SessionAttendance[] {
  const text = search.trim().toLocaleLowerCase('fr');
  if (!text) return attendances;
  return attendances.filter(
    (a) => a.student.firstname.toLocaleLowerCase('fr').includes(text) || a.student.lastname.toLocaleLowerCase('fr').includes(text),
  );
}

/**
 * Whether the session may be closed: every student marked, both times valid with the departure not before
 * the arrival (the hours paid are counted from them), and notes written.
 */
export function canClose(draft: SessionDraft): boolean {
  return (
    draft.attendances.every((a) => a.status !== 'unmarked') &&
    isValidTime(draft.arrival) &&
    isValidTime(draft.departure) &&
    draft.departure >= draft.arrival &&
    draft.notes.trim() !== ''
  );
}
