import type { ContractType, SchoolTeacher } from './teacher.types';

/** A local phone number: 01 followed by 8 digits. */
export const LOCAL_PHONE = /^01\d{8}$/;
/** The national identification number: 10 digits. */
export const NPI = /^\d{10}$/;
/** An e-mail address as the forms check it. */
export const EMAIL = /^\S+@\S+\.\S+$/;

/** What the existing-user search looks for, or null when the text is neither an NPI nor an e-mail. */
export function identifierKind(text: string): 'npi' | 'email' | null {
  const value = text.trim();
  if (NPI.test(value)) return 'npi';
  if (EMAIL.test(value)) return 'email';
  return null;
}

/** The phone shown in the identity edit: the stored one without its leading 229. */
export function localPhone(stored: string | null | undefined): string {
  const phone = stored ?? '';
  return phone.startsWith('229') ? phone.slice(3) : phone;
}

export const EDUCATION_LEVELS = [
  { value: 'bac', label: 'BAC' },
  { value: 'bac+2', label: 'BAC+2' },
  { value: 'licence', label: 'Licence (BAC+3)' },
  { value: 'master', label: 'Master (BAC+5)' },
  { value: 'doctorat', label: 'Doctorat' },
] as const;

export const CONTRACT_TYPES: Array<{ value: ContractType; label: string }> = [
  { value: 'permanent', label: 'Permanent' },
  { value: 'vacataire', label: 'Vacataire' },
  { value: 'ape', label: 'APE' },
];

/** Months in school-year order, October first. */
export const SCHOOL_YEAR_MONTHS = [
  { month: 10, label: 'Oct' },
  { month: 11, label: 'Nov' },
  { month: 12, label: 'Déc' },
  { month: 1, label: 'Jan' },
  { month: 2, label: 'Fév' },
  { month: 3, label: 'Mar' },
  { month: 4, label: 'Avr' },
  { month: 5, label: 'Mai' },
  { month: 6, label: 'Juin' },
  { month: 7, label: 'Juil' },
  { month: 8, label: 'Août' },
  { month: 9, label: 'Sep' },
] as const;

export const ALL_PAID_MONTHS: number[] = SCHOOL_YEAR_MONTHS.map((m) => m.month);

/** Toggles a month: removed where it is, or appended at the end (the list keeps the order of clicks). */
export function togglePaidMonth(months: number[], month: number): number[] {
  return months.includes(month) ? months.filter((m) => m !== month) : [...months, month];
}

export function paidMonthsFooter(count: number): string {
  return `${count} mois sélectionné${count > 1 ? 's' : ''}`;
}

/** The optional contract of the add-teacher wizard and the approval dialog. */
export interface ContractChoice {
  contractType: ContractType | '';
  salary: string;
  paidMonths: number[];
  startDate: string;
}

export function emptyContract(today: string): ContractChoice {
  return { contractType: '', salary: '', paidMonths: [], startDate: today };
}

/** The contract fields sent: none without a type; salary and months only for a permanent contract, when set. */
export function contractFields(choice: ContractChoice): Record<string, unknown> {
  if (!choice.contractType) return {};
  const fields: Record<string, unknown> = { contractType: choice.contractType, startDate: choice.startDate };
  if (choice.contractType === 'permanent') {
    const salary = choice.salary.trim();
    if (salary !== '' && Number.isFinite(Number(salary))) fields.salary = Number(salary);
    if (choice.paidMonths.length > 0) fields.paidMonths = [...choice.paidMonths];
  }
  return fields;
}

/** The identity edit form. */
export interface IdentityForm {
  firstname: string;
  lastname: string;
  email: string;
  phone: string;
  ifu: string;
  ifuIsCommercial: boolean | null;
}

export function identityFormOf(teacher: SchoolTeacher): IdentityForm {
  return {
    firstname: teacher.firstname ?? '',
    lastname: teacher.lastname ?? '',
    email: teacher.email ?? '',
    phone: localPhone(teacher.phone),
    ifu: teacher.ifu ?? '',
    ifuIsCommercial: teacher.ifuIsCommercial ?? null,
  };
}

/** Whether the identity edit may be saved: required fields filled, a valid phone and something changed. */
export function canSaveIdentity(form: IdentityForm, teacher: SchoolTeacher, ifuEditable: boolean): boolean {
  if (!form.firstname.trim() || !form.lastname.trim() || !form.email.trim()) return false;
  if (!LOCAL_PHONE.test(form.phone)) return false;
  const changed =
    form.firstname !== (teacher.firstname ?? '') ||
    form.lastname !== (teacher.lastname ?? '') ||
    form.email !== (teacher.email ?? '') ||
    `229${form.phone}` !== (teacher.phone ?? '') ||
    (ifuEditable && ((form.ifu.trim() || null) !== (teacher.ifu ?? null) || form.ifuIsCommercial !== (teacher.ifuIsCommercial ?? null)));
  return changed;
}

/** The identity update body; the IFU and its kind only when the user may edit them. */
export function identityBody(form: IdentityForm, ifuEditable: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = { firstname: form.firstname, lastname: form.lastname, email: form.email, phone: `229${form.phone}` };
  if (ifuEditable) {
    body.ifu = form.ifu.trim() || null;
    body.ifuIsCommercial = form.ifuIsCommercial;
  }
  return body;
}

/** The school may change a teacher's sign-in e-mail only when the server allows it; an administrator always may. */
export function canEditEmail(teacher: Pick<SchoolTeacher, 'emailEditable'>, roles: readonly string[] | undefined): boolean {
  return teacher.emailEditable !== false || !!roles?.includes('ROLE_ADMIN');
}

export const EMAIL_LOCKED_HELP = "Seul le titulaire du compte peut modifier cette adresse, depuis son profil : le compte est déjà activé ou utilisé ailleurs sur Norbela.";

/** The toast after adding a teacher whose typed subjects are not all in the course catalogue; null when all were found. */
export function unknownSubjectsText(unknown: readonly string[] | null | undefined): string | null {
  if (!unknown || unknown.length === 0) return null;
  const plural = unknown.length > 1;
  return `Matière${plural ? 's' : ''} absente${plural ? 's' : ''} du catalogue : ${unknown.join(', ')}. Choisissez les matières de l'enseignant avec le bouton « Matières ».`;
}

/** Founders and directors of the school may edit the IFU. */
export function canEditIfu(roles: readonly string[] | undefined): boolean {
  return !!roles?.some((r) => r === 'ROLE_FOUNDER' || r === 'ROLE_DIRECTOR');
}

/** The new-account wizard, step 1. */
export interface NewTeacherIdentity {
  firstname: string;
  lastname: string;
  email: string;
  phone: string;
  npi: string;
  birthDate: string;
  gender: string;
  address: string;
}

export function canGoToStep2(f: NewTeacherIdentity): boolean {
  return f.firstname.trim().length >= 2 && f.lastname.trim().length >= 2 && !!f.email.trim() && EMAIL.test(f.email.trim()) && LOCAL_PHONE.test(f.phone) && NPI.test(f.npi);
}

/** The new-account wizard, step 2. */
export interface NewTeacherQualifications {
  educationLevel: string;
  diploma: string;
  subjects: string;
  yearsOfExperience: string;
}

export function canSaveStep2(f: NewTeacherQualifications): boolean {
  if (!f.educationLevel || !f.diploma.trim() || !f.subjects.trim()) return false;
  const years = f.yearsOfExperience.trim();
  return /^\d+$/.test(years) && Number(years) >= 0 && Number(years) <= 50;
}

export function applicationStatusLabel(status: string): string {
  return ({ pending: 'En attente', approved: 'Approuvée', rejected: 'Rejetée' } as Record<string, string>)[status] ?? status;
}

export const WEEK_DAYS = [
  { value: 1, label: 'Lundi' },
  { value: 2, label: 'Mardi' },
  { value: 3, label: 'Mercredi' },
  { value: 4, label: 'Jeudi' },
  { value: 5, label: 'Vendredi' },
  { value: 6, label: 'Samedi' },
  { value: 7, label: 'Dimanche' },
] as const;

/** The assignment form. */
export interface AssignmentForm {
  classroomId: string;
  /** '' = the whole class. */
  groupId: string;
  jointClassroomIds: string[];
  courseId: string;
  dayOfWeek: string;
  startTime: string;
  endTime: string;
  hourlyRate: string;
}

export const emptyAssignment: AssignmentForm = { classroomId: '', groupId: '', jointClassroomIds: [], courseId: '', dayOfWeek: '', startTime: '', endTime: '', hourlyRate: '' };

export function canCreateAssignment(f: AssignmentForm): boolean {
  return !!(f.classroomId && f.courseId && f.dayOfWeek && f.startTime && f.endTime);
}

/** The assignment body: no group for the whole class, no empty joint list, a rate only for an hourly teacher. */
export function assignmentBody(membershipId: string, f: AssignmentForm, hourly: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    membershipId,
    classroomId: f.classroomId,
    courseId: f.courseId,
    dayOfWeek: Number(f.dayOfWeek),
    startTime: f.startTime,
    endTime: f.endTime,
  };
  if (f.groupId) body.groupId = f.groupId;
  else if (f.jointClassroomIds.length > 0) body.jointClassroomIds = [...f.jointClassroomIds];
  const rate = f.hourlyRate.trim();
  if (hourly && rate !== '' && Number.isFinite(Number(rate))) body.hourlyRate = Number(rate);
  return body;
}

/** The default hourly rate of a class level, as text ('' when the settings have none). */
export function defaultRateFor(level: string | null | undefined, rates: ReadonlyArray<{ level: string; rate: number }> | null | undefined): string {
  const found = level ? rates?.find((r) => r.level === level) : undefined;
  return found ? String(found.rate) : '';
}

/** The question asked before a slot is deleted. */
export function deleteSlotText(slot: { classroom?: { fullName: string } | null; joint?: { with: Array<{ fullName: string }>; isGuest: boolean } | null }): string {
  if (slot.joint && !slot.joint.isGuest) {
    const classes = slot.joint.with.map((c) => c.fullName).join(', ');
    return `Ce créneau est le créneau principal d'un cours commun avec ${classes}. Le supprimer retirera aussi le cours de l'emploi du temps de ces classes. Cette action est irreversible.`;
  }
  if (slot.joint?.isGuest) {
    return `Ce créneau fait partie d'un cours commun : seule la classe ${slot.classroom?.fullName ?? '-'} sera retirée du cours. Cette action est irreversible.`;
  }
  return 'Etes-vous sur de vouloir supprimer cette affectation ? Cette action est irreversible.';
}

/** "3 000 FCFA/h" from a decimal rate, "-" when none. */
export function hourlyRateText(rate: string | number | null | undefined): string {
  if (rate === null || rate === undefined || rate === '') return '-';
  const [whole, fraction] = String(rate).split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, '\u202F');
  const decimals = fraction && /[1-9]/.test(fraction) ? `,${fraction.replace(/0+$/, '')}` : '';
  return `${grouped}${decimals} FCFA/h`;
}
