import type { ContractType, Employee } from './directory.types';
import type { EmployeeInput } from './rh-payes.types';

/** A typed amount read as a number; an unreadable text counts as 0. */
export function readNumber(text: string): number {
  const n = Number(text.trim().replace(',', '.'));
  return text.trim() === '' || !Number.isFinite(n) ? 0 : n;
}

/** The loan's instalment: the amount divided by the number of instalments, rounded up to the franc; null when the count is 0 or unreadable. */
export function instalmentPreview(amountText: string, countText: string): number | null {
  const count = Number(countText.trim());
  if (countText.trim() === '' || !Number.isFinite(count) || count <= 0) return null;
  return Math.ceil(readNumber(amountText) / count);
}

/** What every operation form holds; each kind uses its own fields. */
export interface OperationForm {
  beneficiary: string; // "<type>:<id>" of the chosen beneficiary, "" when none
  amount: string;
  mois: string;
  annee: string;
  date: string;
  treasuryAccountId: string | null;
  nombreEcheances: string;
  type: 'ponctuel' | 'recurrent';
  reason: string;
  isTaxable: boolean;
  observations: string;
}

/** The rules a form checks, in the order it checks them. */
export type OperationRule = 'beneficiary' | 'amount' | 'instalments' | 'treasury' | 'reason';

const ruleText: Record<OperationRule, string> = {
  beneficiary: 'Le bénéficiaire est requis',
  amount: 'Le montant doit être supérieur à 0',
  instalments: "Le nombre d'échéances doit être supérieur à 0",
  treasury: 'Le mode de paiement est requis',
  reason: 'Le motif de la prime est requis',
};

/** The first failing rule's message, or null. */
export function firstOperationError(form: OperationForm, rules: readonly OperationRule[]): string | null {
  for (const rule of rules) {
    const failed =
      (rule === 'beneficiary' && !form.beneficiary) ||
      (rule === 'amount' && readNumber(form.amount) <= 0) ||
      (rule === 'instalments' && readNumber(form.nombreEcheances) < 1) ||
      (rule === 'treasury' && !form.treasuryAccountId) ||
      (rule === 'reason' && !form.reason.trim());
    if (failed) return ruleText[rule];
  }
  return null;
}

/** "teacher:12" → the request's beneficiaryType and beneficiaryId. */
export function splitBeneficiary(value: string): { beneficiaryType: 'teacher' | 'employee'; beneficiaryId: string } {
  const at = value.indexOf(':');
  return { beneficiaryType: value.slice(0, at) === 'teacher' ? 'teacher' : 'employee', beneficiaryId: value.slice(at + 1) };
}

/** Trimmed, null when blank. */
export function textOrNull(text: string): string | null {
  const t = text.trim();
  return t ? t : null;
}

export interface EmployeeForm {
  firstname: string;
  lastname: string;
  address: string;
  phone: string;
  position: string;
  contractType: ContractType;
  ifuNumber: string;
  baseSalary: string;
  taxRate: string;
  isTaxable: boolean;
  isCnssRegistered: boolean;
  cnssNumber: string;
  isActive: boolean;
}

export const emptyEmployeeForm: EmployeeForm = {
  firstname: '',
  lastname: '',
  address: '',
  phone: '',
  position: '',
  contractType: 'cdi',
  ifuNumber: '',
  baseSalary: '',
  taxRate: '',
  isTaxable: false,
  isCnssRegistered: false,
  cnssNumber: '',
  isActive: true,
};

/** The form filled from an employee: taxable when his rate is not null. */
export function employeeFormOf(e: Employee): EmployeeForm {
  return {
    firstname: e.firstname,
    lastname: e.lastname,
    address: e.address ?? '',
    phone: e.phone ?? '',
    position: e.position,
    contractType: e.contractType,
    ifuNumber: e.ifuNumber ?? '',
    baseSalary: String(e.baseSalary ?? ''),
    taxRate: e.taxRate === null ? '' : String(e.taxRate),
    isTaxable: e.taxRate !== null,
    isCnssRegistered: e.isCnssRegistered,
    cnssNumber: e.cnssNumber ?? '',
    isActive: e.isActive,
  };
}

export function employeeFormError(f: EmployeeForm): string | null {
  if (!f.firstname.trim() || !f.lastname.trim()) return 'Le prénom et le nom sont requis';
  if (!f.position.trim()) return 'Le poste est requis';
  if (f.isCnssRegistered && !f.cnssNumber.trim()) return "Le numéro CNSS est requis lorsque l'employé est inscrit à la CNSS";
  return null;
}

/** The body sent: the rate only when taxable (0 when unreadable), the CNSS number only when registered. */
export function employeeBody(f: EmployeeForm): EmployeeInput {
  const salary = Math.trunc(readNumber(f.baseSalary));
  return {
    firstname: f.firstname.trim(),
    lastname: f.lastname.trim(),
    position: f.position.trim(),
    contractType: f.contractType,
    baseSalary: salary > 0 ? salary : 0,
    taxRate: f.isTaxable ? readNumber(f.taxRate) : null,
    address: textOrNull(f.address),
    phone: textOrNull(f.phone),
    ifuNumber: textOrNull(f.ifuNumber),
    isCnssRegistered: f.isCnssRegistered,
    cnssNumber: f.isCnssRegistered ? textOrNull(f.cnssNumber) : null,
    isActive: f.isActive,
  };
}
