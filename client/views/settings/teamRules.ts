import type { RoleOption, StaffMember } from './school-team.service';

/** The plain confirmation asked before removing a member. */
export function removalQuestion(m: Pick<StaffMember, 'isTeacher' | 'user'>): string {
  return m.isTeacher
    ? `Retirer les fonctions d'encadrement de ${m.user.fullname} ? Son rôle d'enseignant est conservé.`
    : `Retirer ${m.user.fullname} de l'équipe ?`;
}

/** The member's roles the edit dialog starts with: the assignable ones only. */
export const editableRoles = (roles: string[], assignable: RoleOption[]) => roles.filter((r) => assignable.some((a) => a.value === r));

/** Digits only, ten at most (the NPI field). */
export const npiDigits = (text: string) => text.replace(/\D/g, '').slice(0, 10);

export interface NewAccountFields {
  firstname: string;
  lastname: string;
  email: string;
  phone: string;
  npi: string;
}

/** "Ajouter" is offered with a role ticked and a found account, or a new account whose five fields hold text. */
export function canAdd(mode: 'existing' | 'new' | null, roles: string[], foundUserId: string | null, account: NewAccountFields): boolean {
  if (roles.length === 0) return false;
  if (mode === 'existing') return Boolean(foundUserId);
  if (mode === 'new') return Object.values(account).every((v) => v.trim() !== '');
  return false;
}
