import type { BudgetLine, DonationInput, RecetteInput } from './books.types';

/** "{rubric} — {template}" (the rubric left out when the line has none). */
export function budgetLineOption(line: BudgetLine): { value: string; label: string } {
  return { value: line.id, label: line.rubric?.name ? `${line.rubric.name} — ${line.template.name}` : line.template.name };
}

/** An amount field as typed: an empty field is 0. */
export function typedAmount(text: string): number {
  const digits = text.replace(/[\s\u202F\u00A0]/g, '');
  if (digits === '') return 0;
  const n = Number(digits);
  return Number.isFinite(n) ? n : Number.NaN;
}

const orNull = (text: string) => (text.trim() === '' ? null : text.trim());

export interface RecetteDraft {
  type: 'don' | 'vente';
  label: string;
  amount: string;
  date: string;
  method: string | null;
  reference: string;
  notes: string;
  budgetLineId: string | null;
  operationAccountId: string | null;
  treasuryAccountId: string | null;
  clientId: string | null;
  donorId: string | null;
}

/** The first failure of a revenue form, in the order the form checks, or null. */
export function recetteError(d: RecetteDraft): string | null {
  if (!d.label.trim()) return 'Le libellé est requis';
  const amount = typedAmount(d.amount);
  if (!(amount > 0)) return 'Le montant doit être supérieur à 0';
  if (d.type === 'vente' && !d.clientId) return 'Sélectionnez un client pour une vente';
  if (d.type === 'don' && !d.donorId) return 'Sélectionnez un donateur pour un don';
  return null;
}

/** The body sent: the client only for a sale, the donor only for a gift (the other kept in the form). */
export function recetteBody(d: RecetteDraft): RecetteInput {
  return {
    type: d.type,
    label: d.label.trim(),
    amount: typedAmount(d.amount),
    receivedAt: d.date,
    method: d.method,
    reference: orNull(d.reference),
    notes: orNull(d.notes),
    budgetLineId: d.budgetLineId,
    operationAccountId: d.operationAccountId,
    treasuryAccountId: d.treasuryAccountId,
    clientId: d.type === 'vente' ? d.clientId : null,
    donorId: d.type === 'don' ? d.donorId : null,
  };
}

export const LEGAL_BENEFICIARIES = ['organization', 'company'] as const;
export const BENEFICIARY_TYPES = [
  { value: 'student', label: 'Élève' },
  { value: 'parent', label: 'Parent' },
  { value: 'teacher', label: 'Enseignant' },
  { value: 'staff', label: 'Personnel' },
  { value: 'organization', label: 'Organisation' },
  { value: 'company', label: 'Entreprise' },
  { value: 'other', label: 'Autre' },
] as const;

export interface DonationDraft {
  beneficiaryType: DonationInput['beneficiaryType'];
  companyName: string;
  firstname: string;
  lastname: string;
  phone: string;
  email: string;
  address: string;
  idNumber: string;
  purpose: string;
  amount: string;
  date: string;
  method: string | null;
  reference: string;
  notes: string;
  budgetLineId: string | null;
  operationAccountId: string | null;
  treasuryAccountId: string | null;
}

export const isLegal = (type: string) => (LEGAL_BENEFICIARIES as readonly string[]).includes(type);

export function donationError(d: DonationDraft): string | null {
  if (isLegal(d.beneficiaryType)) {
    if (!d.companyName.trim()) return 'La raison sociale du bénéficiaire est requise';
  } else if (!d.firstname.trim() || !d.lastname.trim()) return 'Le nom et le prénom du bénéficiaire sont requis';
  if (!d.purpose.trim()) return "L'objet de la donation est requis";
  if (!(typedAmount(d.amount) > 0)) return 'Le montant doit être supérieur à 0';
  return null;
}

export function donationBody(d: DonationDraft): DonationInput {
  const legal = isLegal(d.beneficiaryType);
  return {
    beneficiaryType: d.beneficiaryType,
    beneficiaryName: legal ? d.companyName.trim() : null,
    beneficiaryFirstname: legal ? null : d.firstname.trim(),
    beneficiaryLastname: legal ? null : d.lastname.trim(),
    beneficiaryPhone: orNull(d.phone),
    beneficiaryEmail: orNull(d.email),
    beneficiaryAddress: orNull(d.address),
    beneficiaryIdNumber: orNull(d.idNumber),
    purpose: d.purpose.trim(),
    amount: typedAmount(d.amount),
    paidAt: d.date,
    method: d.method,
    reference: orNull(d.reference),
    notes: orNull(d.notes),
    budgetLineId: d.budgetLineId,
    operationAccountId: d.operationAccountId,
    treasuryAccountId: d.treasuryAccountId,
  };
}

/** Lines grouped by rubric, groups in the order each rubric is first met, lines without one under "Sans rubrique". */
export function groupLinesByRubric<T extends { rubric: { name: string } | null }>(lines: T[]): { rubric: string; lines: T[] }[] {
  const groups: { rubric: string; lines: T[] }[] = [];
  for (const line of lines) {
    const rubric = line.rubric?.name || 'Sans rubrique';
    const group = groups.find((g) => g.rubric === rubric);
    if (group) group.lines.push(line);
    else groups.push({ rubric, lines: [line] });
  }
  return groups;
}

/** round(actual / planned × 100), 0 when nothing is planned. */
export const executionPercent = (actual: number, planned: number) => (planned > 0 ? Math.round((actual / planned) * 100) : 0);
