import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { addSchoolMembers, listSchoolStaff, removeMembership, updateMembershipRoles, type MemberToAdd } from './school-team.service';

export const schoolStaffKeys = {
  all: ['school-staff'] as const,
  list: (schoolId: string, search: string, role: string) => ['school-staff', schoolId, search, role] as const,
};

/** The school's team, always read afresh. */
export function schoolStaffQuery(schoolId: string, search: string, role: string) {
  return queryOptions({
    queryKey: schoolStaffKeys.list(schoolId, search, role),
    queryFn: () => listSchoolStaff(schoolId, { search: search.trim() || undefined, role: role || undefined }),
    enabled: Boolean(schoolId),
    placeholderData: keepPreviousData,
    staleTime: 0,
    refetchOnMount: 'always' as const,
    meta: { persist: false },
  });
}

export function useAddSchoolMember(schoolId: string, options?: WriteOptions<Awaited<ReturnType<typeof addSchoolMembers>>, MemberToAdd>) {
  return useWrite({ mutationFn: (member) => addSchoolMembers(schoolId, member), refresh: () => [schoolStaffKeys.all] }, options);
}

export function useUpdateMembershipRoles(options?: WriteOptions<unknown, { membershipId: string; roles: string[] }>) {
  return useWrite({ mutationFn: ({ membershipId, roles }) => updateMembershipRoles(membershipId, roles), refresh: () => [schoolStaffKeys.all] }, options);
}

export function useRemoveMembership(options?: WriteOptions<unknown, string>) {
  return useWrite({ mutationFn: (membershipId) => removeMembership(membershipId), refresh: () => [schoolStaffKeys.all] }, options);
}
