import type { NewRegistrationBody } from './registrations.service';

export interface RegistrationFormValues {
  classroomId: string;
  lastname: string;
  firstname: string;
  birthAt: string;
  birthIn: string;
  phone: string;
  educmasterNumber: string;
  includeParent: boolean;
  npiNumber: string;
  parentLastname: string;
  parentFirstname: string;
  parentPhone: string;
  parentEmail: string;
  parentHasSmartphone: '' | 'yes' | 'no';
}

export const emptyRegistration: RegistrationFormValues = {
  classroomId: '',
  lastname: '',
  firstname: '',
  birthAt: '',
  birthIn: '',
  phone: '',
  educmasterNumber: '',
  includeParent: false,
  npiNumber: '',
  parentLastname: '',
  parentFirstname: '',
  parentPhone: '',
  parentEmail: '',
  parentHasSmartphone: '',
};

export type RegistrationErrors = Partial<Record<keyof RegistrationFormValues, string>>;

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Field messages of the new-registration form; parent rules only when the parent box is on. */
export function registrationErrors(v: RegistrationFormValues): RegistrationErrors {
  const e: RegistrationErrors = {};
  if (!v.classroomId) e.classroomId = 'Veuillez sélectionner une classe';
  if (v.lastname.length < 2) e.lastname = 'Le nom doit contenir au moins 2 caractères';
  if (v.firstname.length < 2) e.firstname = 'Le prénom doit contenir au moins 2 caractères';
  if (!v.birthAt) e.birthAt = 'La date de naissance est requise';
  if (v.birthIn.length < 2) e.birthIn = 'Le lieu de naissance est requis';
  if (v.includeParent) {
    if (!/^\d{10}$/.test(v.npiNumber)) e.npiNumber = 'Le NPI doit contenir exactement 10 chiffres';
    if (v.parentLastname.trim().length < 2) e.parentLastname = 'Le nom du parent est requis';
    if (v.parentFirstname.trim().length < 2) e.parentFirstname = 'Le prénom du parent est requis';
    if (v.parentPhone.trim().length < 6) e.parentPhone = 'Le téléphone du parent est requis';
    if (v.parentEmail.trim() && !EMAIL.test(v.parentEmail.trim())) e.parentEmail = 'Email invalide';
    if (v.parentHasSmartphone !== 'yes' && v.parentHasSmartphone !== 'no') e.parentHasSmartphone = 'Veuillez indiquer si le parent possède un smartphone';
  }
  return e;
}

/** The request body: optional texts trimmed and left out when empty; parent fields only with the box on. */
export function registrationBody(v: RegistrationFormValues, yearId: string): NewRegistrationBody {
  const body: NewRegistrationBody = {
    yearId,
    classroomId: v.classroomId,
    firstname: v.firstname,
    lastname: v.lastname,
    birthIn: v.birthIn.trim(),
    birthAt: v.birthAt,
  };
  if (v.phone.trim()) body.phone = v.phone.trim();
  if (v.educmasterNumber.trim()) body.educmasterNumber = v.educmasterNumber.trim();
  if (v.includeParent) {
    body.npiNumber = v.npiNumber;
    body.parentFirstname = v.parentFirstname.trim();
    body.parentLastname = v.parentLastname.trim();
    body.parentPhone = v.parentPhone.trim();
    if (v.parentEmail.trim()) body.parentEmail = v.parentEmail.trim();
    body.parentHasSmartphone = v.parentHasSmartphone === 'yes';
  }
  return body;
}
