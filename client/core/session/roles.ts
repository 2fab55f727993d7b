export type Role =
  | 'ROLE_ADMIN'
  | 'ROLE_FOUNDER'
  | 'ROLE_DIRECTOR'
  | 'ROLE_PRINCIPAL'
  | 'ROLE_DEAN'
  | 'ROLE_PREFECT'
  | 'ROLE_SUPERVISOR'
  | 'ROLE_SECRETARY'
  | 'ROLE_ACCOUNTANT'
  | 'ROLE_CASHIER'
  | 'ROLE_TEACHER';

/** Roles as the server sends them; unknown texts are kept and simply match no group. */
export type RoleList = readonly string[] | null | undefined;

export const DirectionRoles: readonly Role[] = ['ROLE_DIRECTOR', 'ROLE_PRINCIPAL', 'ROLE_FOUNDER'];
export const StaffRoles: readonly Role[] = [
  ...DirectionRoles,
  'ROLE_DEAN',
  'ROLE_ACCOUNTANT',
  'ROLE_SECRETARY',
  'ROLE_SUPERVISOR',
  'ROLE_PREFECT',
];
export const PedagogyLeadRoles: readonly Role[] = [...DirectionRoles, 'ROLE_DEAN'];
export const EnrolmentRoles: readonly Role[] = [...DirectionRoles, 'ROLE_DEAN', 'ROLE_SECRETARY'];
export const FinanceRoles: readonly Role[] = [...DirectionRoles, 'ROLE_ACCOUNTANT'];
export const FeeDeskRoles: readonly Role[] = [...DirectionRoles, 'ROLE_ACCOUNTANT', 'ROLE_SECRETARY', 'ROLE_CASHIER'];
export const SessionFollowUpRoles: readonly Role[] = [...DirectionRoles, 'ROLE_DEAN', 'ROLE_SUPERVISOR', 'ROLE_PREFECT'];

export function hasAnyRole(roles: RoleList, group: readonly string[]): boolean {
  if (!roles || roles.length === 0) return false;
  return roles.some((r) => group.includes(r));
}

export function hasRoleOrAdmin(roles: RoleList, group: readonly string[]): boolean {
  return hasAnyRole(roles, [...group, 'ROLE_ADMIN']);
}

export const isTeacher = (roles: RoleList) => hasAnyRole(roles, ['ROLE_TEACHER']);
export const isDirector = (roles: RoleList) => hasRoleOrAdmin(roles, DirectionRoles);
export const isDualRole = (roles: RoleList) => isTeacher(roles) && isDirector(roles);
export const canLeadPedagogy = (roles: RoleList) => hasRoleOrAdmin(roles, PedagogyLeadRoles);
export const canManageEnrolment = (roles: RoleList) => hasRoleOrAdmin(roles, EnrolmentRoles);
export const isStaff = (roles: RoleList) => hasRoleOrAdmin(roles, StaffRoles);
export const canManageFinance = (roles: RoleList) => hasRoleOrAdmin(roles, FinanceRoles);
export const canUseFeeDesk = (roles: RoleList) => hasRoleOrAdmin(roles, FeeDeskRoles);
export const canFollowSessions = (roles: RoleList) => hasRoleOrAdmin(roles, SessionFollowUpRoles);
export const canSeeRegistrations = (roles: RoleList) => canManageEnrolment(roles) || canUseFeeDesk(roles);
export const isCashier = (roles: RoleList) => hasAnyRole(roles, ['ROLE_CASHIER']);

export const isCashierOnly = (roles: RoleList) =>
  isCashier(roles) && !isTeacher(roles) && !hasAnyRole(roles, StaffRoles) && !hasAnyRole(roles, ['ROLE_ADMIN']);

export const isSupervisionOnly = (roles: RoleList) =>
  !isTeacher(roles) &&
  !isDirector(roles) &&
  hasAnyRole(roles, ['ROLE_SUPERVISOR', 'ROLE_PREFECT']) &&
  !hasAnyRole(roles, ['ROLE_DEAN']);

export type HomePath = '/dashboard' | '/caisse/scolarites' | '/enseignant/dashboard' | '/suivi-seances';

/** Whether this build holds the screen of an address; the application tells at start (every one until then). */
let screenBuilt: (path: string) => boolean = () => true;
export function setScreenAvailability(check: (path: string) => boolean): void {
  screenBuilt = check;
}

/**
 * The workspace a user lands on after sign-in. Session follow-up staff land on the session monitoring
 * screen, or on the dashboard while this build has no such screen: nobody lands on an empty page.
 */
export function homePathFor(roles: RoleList): HomePath {
  if (isTeacher(roles) && !isDirector(roles)) return '/enseignant/dashboard';
  if (isCashierOnly(roles)) return '/caisse/scolarites';
  if (isSupervisionOnly(roles) && screenBuilt('/suivi-seances')) return '/suivi-seances';
  return '/dashboard';
}

/** French label of a role, for badges. */
export const roleLabels: Record<Role, string> = {
  ROLE_ADMIN: 'Administrateur',
  ROLE_FOUNDER: 'Fondateur',
  ROLE_DIRECTOR: 'Directeur',
  ROLE_PRINCIPAL: 'Principal',
  ROLE_DEAN: 'Censeur',
  ROLE_PREFECT: 'Surveillant général',
  ROLE_SUPERVISOR: 'Surveillant',
  ROLE_SECRETARY: 'Secrétaire',
  ROLE_ACCOUNTANT: 'Comptable',
  ROLE_CASHIER: 'Caissier',
  ROLE_TEACHER: 'Enseignant',
};

export function roleLabel(role: string): string {
  return roleLabels[role as Role] ?? role;
}
