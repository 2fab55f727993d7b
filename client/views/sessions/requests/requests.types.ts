/** Status of a teacher request (extra session or cancellation). */
export type RequestStatus = 'pending' | 'approved' | 'rejected' | 'cancelled';
export type ExtraSessionType = 'rattrapage' | 'td';

interface RequestBase {
  id: string;
  course: { id: string; name: string } | null;
  classroom: { id: string; name: string; fullName: string } | null;
  teacher?: { firstname: string; lastname: string } | null;
  reason: string;
  description: string | null;
  status: RequestStatus;
  statusLabel: string;
  adminComment: string | null;
}

export interface ExtraSessionRequest extends RequestBase {
  type: ExtraSessionType;
  typeLabel: string;
  proposedDate: string;
  startTime: string;
  endTime: string;
}

export interface SessionCancellationRequest extends RequestBase {
  timetableId: string;
  sessionDate: string;
  startTime?: string | null;
  endTime?: string | null;
}

export type TeacherRequest = ExtraSessionRequest | SessionCancellationRequest;

/** The two kinds of request: one design each on the direction side and on the teacher side. */
export type RequestKind = 'extra' | 'cancellation';

export interface SchoolRequestFilter {
  yearId?: string;
  status?: RequestStatus;
  page: number;
}

export interface ExtraSessionInput {
  membershipId?: string;
  classroomId: string;
  courseId: string;
  type: ExtraSessionType;
  proposedDate: string;
  startTime: string;
  endTime: string;
  reason: string;
  description: string | null;
}

export interface CancellationInput {
  membershipId?: string;
  timetableId: string;
  sessionDate: string;
  reason: string;
  description: string | null;
}
