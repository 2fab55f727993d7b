import type { LucideIcon } from 'lucide-react';
import {
  Award,
  Bell,
  BookOpen,
  CalendarCheck,
  CalendarPlus,
  CalendarX,
  CircleCheck,
  CircleX,
  CreditCard,
  BadgeDollarSign,
  FileCheck,
  FileText,
  GraduationCap,
  KeyRound,
  PlayCircle,
  ShieldCheck,
  TriangleAlert,
  UserPlus,
  UserX,
  Users,
  Wallet,
} from 'lucide-react';

const icons: Record<string, LucideIcon> = {
  child_assigned: GraduationCap,
  child_exercise: BookOpen,
  child_punishment: TriangleAlert,
  child_absent: UserX,
  child_grade: Award,
  grades_confirmed: Award,
  payment_due_reminder: Wallet,
  pre_registration_approved: CircleCheck,
  registration_confirmed: CircleCheck,
  course_finished: CircleCheck,
  contract_processed: FileCheck,
  teacher_assigned: Users,
  extra_session_requested: CalendarPlus,
  extra_session_approved: CalendarCheck,
  extra_session_rejected: CalendarX,
  application_rejected: CircleX,
  payroll_ready: BadgeDollarSign,
  salary_paid: BadgeDollarSign,
  account_credentials: KeyRound,
  role_assigned: ShieldCheck,
  teacher_registered: UserPlus,
  student_registered: UserPlus,
  student_payment: CreditCard,
  course_started: PlayCircle,
  teacher_invoice: FileText,
};

/** The icon of a notification type; a bell for any other type. */
export function notificationIcon(type: string): LucideIcon {
  return icons[type] ?? Bell;
}

/** "1 non lue", "3 non lues". */
export function unreadLabel(count: number): string {
  return `${count} non lue${count > 1 ? 's' : ''}`;
}
