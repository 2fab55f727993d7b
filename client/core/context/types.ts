/** Records shared by every view that works on a school and a year. */

export interface School {
  id: string;
  name: string;
  email?: string | null;
  phone1?: string | null;
  address?: string | null;
  /** The zone of the school's clocks (dates, times and "today" are shown in it). */
  timezone?: string | null;
}

export interface AvailableSchool {
  id: string;
  name: string;
  roleLabels?: string[];
}

export interface AcademicYear {
  id: string;
  label: string;
  startYear: number;
  endYear: number;
  inProgress: boolean;
}

export interface Period {
  id: string;
  name: string;
}

export interface Membership {
  id: string | null;
  roles: string[];
  roleLabels: string[];
}

export interface PendingMembershipRequest {
  id: string;
  user: { firstname?: string | null; lastname?: string | null; email?: string | null };
  roleLabels?: string[];
  message?: string | null;
  createdAt: string;
}

export interface DirectorDashboardAnswer {
  hasAccess: boolean;
  message?: string | null;
  school?: School | null;
  availableSchools?: AvailableSchool[];
  user?: { firstname?: string | null; lastname?: string | null };
  membership?: Membership | null;
  academicYear?: AcademicYear | null;
  statistics?: { totalStaff?: number; teacherCount?: number; pendingRequestsCount?: number };
  pendingRequests?: PendingMembershipRequest[];
  sessionControl?: { qrEnabled?: boolean; qrRequiredAtClose?: boolean };
  onlineServices?: { registrationEnabled?: boolean; recruitmentEnabled?: boolean };
}

/** The fields of the teacher dashboard answer that the teacher frame and profile read. */
export interface TeacherDashboardAnswer {
  hasAccess: boolean;
  message?: string | null;
  user?: { firstname?: string | null; lastname?: string | null; email?: string | null };
  membership?: Membership | null;
  school?: School | null;
  academicYear?: AcademicYear | null;
  availableSchools?: AvailableSchool[];
  statistics?: { classroomCount?: number; courseCount?: number; totalWeeklyHours?: number };
  [field: string]: unknown;
}
