import type { TeacherDashboardAnswer } from '@/core/context';
import type { TimetableEntry } from '@/views/pedagogy';

export type AttendanceStatus = 'present' | 'absent' | 'late' | 'unmarked';
export type SessionStatus = 'in_progress' | 'completed' | 'cancelled';

export interface SessionAttendance {
  id?: string | null;
  studentId: string;
  student: { id: string; firstname: string; lastname: string };
  registrationId?: string | null;
  status: AttendanceStatus;
  /** "HH:MM" or null. */
  lateArrivalTime: string | null;
  comment?: string | null;
}

export interface ClassSession {
  /** "offline-{clientId}" for a session built without the server. */
  id: string;
  timetableId: string;
  classroomId: string;
  /** "YYYY-MM-DD". */
  sessionDate: string;
  status: SessionStatus;
  lessonContent: string;
  /** "YYYY-MM-DDTHH:MM:00" (a bare "HH:MM" is accepted on reading). */
  teacherArrivalTime: string | null;
  teacherDepartureTime: string | null;
  scheduledStartTime: string | null;
  scheduledEndTime: string | null;
  startTimeLocked: boolean;
  course: { id: string; name: string } | null;
  classroom: { id: string; name?: string; fullName?: string } | null;
  attendances: SessionAttendance[];
  /** A session of a summer-course slot (`timetableId` names the summer slot). */
  summerCourse?: boolean;
}

/** One student of the class roster. */
export interface ClassStudent {
  id: string;
  firstname: string;
  lastname: string;
  registrationId?: string | null;
}

export interface OfflineAttendance {
  studentId: string;
  status: Exclude<AttendanceStatus, 'unmarked'>;
  lateArrivalTime?: string;
}

/** What the offline queue sends for a session built or changed without the server. */
export interface OfflineSessionRecord {
  clientId: string;
  timetableId: string;
  sessionDate: string;
  /** The slot is a summer-course slot. */
  summerCourse?: true;
  status: 'in_progress' | 'completed';
  lessonContent?: string;
  teacherArrivalTime?: string;
  teacherDepartureTime?: string;
  attendances: OfflineAttendance[];
}

export type ProgramItemStatus = 'done' | 'in_progress' | 'pending';

export interface ProgramItem {
  id: string;
  title: string;
  isLeaf: boolean;
  children: ProgramItem[];
  status: ProgramItemStatus;
  coveringSessionIds: string[];
  sessionCount: number;
}

export interface SubjectProgram {
  items: ProgramItem[];
  progressPercent: number;
  pacing: { status: string; realHours: number; plannedHours: number } | null;
}

/** A weekly slot of the teacher's timetable. */
export interface TeacherSlot extends Omit<TimetableEntry, 'course' | 'teacher' | 'group'> {
  hoursNumber?: number | null;
  course: { id: string; name: string; code?: string | null } | null;
  classroom?: { id: string; name?: string; fullName: string } | null;
  teacher?: { fullname: string } | null;
  group?: { id: string; name: string } | null;
}

export interface TeacherExtraSession {
  id: string;
  status: string;
  /** "YYYY-MM-DD". */
  proposedDate: string;
  startTime: string;
  endTime: string;
  course?: { name: string } | null;
  classroom?: { fullName: string } | null;
  type: string;
  typeLabel: string;
}

/** The teacher dashboard answer, with the week the teacher views read. */
export interface TeacherDashboard extends TeacherDashboardAnswer {
  timetable?: TeacherSlot[];
  extraSessions?: TeacherExtraSession[];
}
