import type { FeePayment } from '@/views/enrolment';

export interface SummerCoursePeriod {
  id: string;
  yearId?: string;
  startDate: string;
  endDate: string;
  defaultRegistrationFee: number | null;
}

export interface SummerCoursePeriodAnswer {
  exists: boolean;
  period: SummerCoursePeriod | null;
}

export interface SummerCourseClassroom {
  id: string;
  classroom: { id: string; fullName: string };
  fee: number | null;
  registrationFee: number | null;
}

export interface SummerTimetableEntry {
  id: string;
  dayOfWeek?: number | null;
  dayOfWeekLabel?: string | null;
  startTime?: string | null;
  endTime?: string | null;
  hoursNumber?: number | null;
  course?: { id?: string; name: string } | null;
  teacher?: { id: string; fullName: string } | null;
  hourlyRate?: number | string | null;
}

export interface SummerCourseRegistration {
  id: string;
  reference?: string;
  student: { fullname: string };
  classroom?: { id?: string; fullName: string } | null;
  fees: number;
  totalPaid: number;
  remaining: number;
  progress: number | null;
  parentFirstname?: string | null;
  parentLastname?: string | null;
  parentPhone?: string | null;
  status: string;
}

export interface SummerRegistrationList {
  items: SummerCourseRegistration[];
  statusCounts?: { total?: number; active?: number; cancelled?: number };
  view?: { currentPage?: number; totalPages?: number; totalItems?: number };
}

export interface SummerPaymentTotals {
  count: number;
  completedAmount: number;
  completedCount: number;
  pendingCount: number;
}

export interface SummerPaymentList {
  items: FeePayment[];
  view?: { totalItems?: number; totalPages?: number };
  /** Over every payment the filters select, not only the page. */
  totals?: SummerPaymentTotals;
}

export interface SummerPeriodBody {
  yearId: string;
  startDate: string;
  endDate: string;
  defaultRegistrationFee: number | null;
}

export interface SummerSlotBody {
  classroomId: string;
  courseId: string;
  membershipId: string;
  dayOfWeek: number;
  startTime: string;
  endTime: string;
  hourlyRate?: number;
}

export interface SummerSlotUpdate {
  startTime: string;
  endTime: string;
  hourlyRate: number | null;
}

export interface SummerDeskRegistrationBody {
  yearId?: string;
  summerClassroomId: string;
  lastname: string;
  firstname: string;
  parentLastname?: string;
  parentFirstname?: string;
  parentPhone?: string;
}

export interface SummerDeskPaymentBody {
  amount: number;
  method: string;
  payer?: string;
}

export interface TeacherSummerSlot {
  id: string;
  dayOfWeek: number;
  startTime: string;
  endTime: string;
  course: { id: string; name: string } | null;
  classroom: { id: string; name?: string; fullName?: string } | null;
}

export interface TeacherSummerCourses {
  hasSummerCourses: boolean;
  /** `id`: the grading period that summer assessments and exercises are filed under. */
  period: { id: string; summerPeriodId?: string; startDate: string; endDate: string } | null;
  membership: { id: string } | null;
  timetable: TeacherSummerSlot[];
}

/** A completed session of a summer slot, as the summer history lists it. */
export interface CompletedSummerSession {
  id: string;
  sessionDate: string;
  scheduledStartTime: string;
  scheduledEndTime: string;
  course: { name: string } | null;
  classroom: { fullName: string } | null;
  attendance: { present: number; late: number; absent: number; total: number };
  lessonContent: string | null;
}

export interface CompletedSummerSessions {
  items: CompletedSummerSession[];
  statistics: { sessionCount: number; totalHours: number; totalPresent: number; totalLate: number; totalAbsent: number } | null;
}
