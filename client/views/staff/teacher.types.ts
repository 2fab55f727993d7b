/** A teacher of a school, seen through his membership there (`id` is the membership id). */
export interface SchoolTeacher {
  id: string;
  firstname: string;
  lastname: string;
  fullname: string;
  email: string;
  phone: string;
  npi: string;
  ifu: string | null;
  ifuIsCommercial: boolean | null;
  courses: Array<{ id: string; name: string }>;
  contractType?: ContractType | null;
  /** False when the school may not change the account's sign-in e-mail (only its owner may). */
  emailEditable?: boolean;
  createdAt?: string | null;
}

export interface SchoolTeacherList {
  items: SchoolTeacher[];
  total?: number;
  year?: { label: string } | null;
}

export type ContractType = 'permanent' | 'vacataire' | 'ape';

export interface Course {
  id: string;
  name: string;
}

export type ApplicationStatus = 'pending' | 'approved' | 'rejected';

export interface TeacherApplication {
  id: string;
  reference: string;
  fullname: string;
  email: string;
  phone: string;
  npi: string;
  birthDate?: string | null;
  genderLabel?: string | null;
  address?: string | null;
  educationLevelLabel: string;
  yearsOfExperience: number;
  diploma: string;
  subjects: string;
  documents?: Array<{ id: string; requiredDocument?: { name: string } | null; media?: { filename: string } | null }>;
  status: ApplicationStatus | string;
  rejectionReason?: string | null;
  createdAt: string;
  reviewedAt?: string | null;
  reviewedBy?: { firstname?: string | null; lastname?: string | null } | null;
}

/** A platform user found by NPI or e-mail: the identifier searched with as typed, the other one masked. */
export interface FoundUser {
  firstname: string;
  lastname: string;
  email?: string | null;
  phone?: string | null;
  npi?: string | null;
  teacherProfile?: {
    educationLevel?: string | null;
    diploma?: string | null;
    subjects?: string | null;
    yearsOfExperience?: number | null;
  } | null;
}
