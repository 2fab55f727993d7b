import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';

export interface StaffMember {
  membershipId: string;
  user: { id?: string; fullname: string; email: string | null; phone: string | null };
  isTeacher: boolean;
  roles: string[];
  roleLabels: string[];
  /** False: managed by the service, not changed here. */
  editable: boolean;
}

export interface RoleOption {
  value: string;
  label: string;
}

export interface StaffAnswer {
  items: StaffMember[];
  assignableRoles: RoleOption[];
}

export interface NewUser {
  firstname: string;
  lastname: string;
  email: string;
  phone: string;
  npi: string;
}

export type MemberToAdd = { roles: string[]; userId: string } | { roles: string[]; newUser: NewUser };

export interface FoundUser {
  id: string;
  firstname: string;
  lastname: string;
  email: string | null;
}

export function listSchoolStaff(schoolId: string, params: { search?: string; role?: string }): Promise<StaffAnswer> {
  return apiClient.get(`/api/schools/${schoolId}/staff${listQuery({ ...params })}`);
}

export function searchUserByIdentifier(identifier: string): Promise<{ found: boolean; user?: FoundUser | null }> {
  return apiClient.get(`/api/users/search?identifier=${encodeURIComponent(identifier)}`);
}

export function addSchoolMembers(schoolId: string, member: MemberToAdd): Promise<{ errors?: string[] }> {
  return apiClient.post(`/api/schools/${schoolId}/members`, { members: [member] }, { offlineDescription: "Ajout d'un membre de l'équipe" });
}

export function updateMembershipRoles(membershipId: string, roles: string[]): Promise<unknown> {
  return apiClient.patch(`/api/memberships/${encodeURIComponent(membershipId)}`, { roles }, { offlineDescription: "Rôles d'un membre de l'équipe" });
}

export function removeMembership(membershipId: string): Promise<unknown> {
  return apiClient.delete(`/api/memberships/${encodeURIComponent(membershipId)}`, { offlineDescription: "Retrait d'un membre de l'équipe" });
}
