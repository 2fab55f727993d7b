import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import {
  createDonor,
  createParty,
  deactivateParty,
  deleteAttachment,
  listDonors,
  listOperationAccounts,
  listParties,
  listPayrollBeneficiaries,
  updateParty,
  type BeneficiaryFilter,
} from './directory.service';
import type { AccountCategory, DonorInput, PartyInput, PartyKind } from './directory.types';

export const directoryKeys = {
  accounts: (category?: AccountCategory) => ['operation-accounts', category ?? ''] as const,
  parties: (kind: PartyKind, schoolId: string) => [kind, schoolId] as const,
  partyList: (kind: PartyKind, schoolId: string, includeInactive: boolean) => [kind, schoolId, includeInactive] as const,
  donors: (schoolId: string) => ['donors', schoolId] as const,
  beneficiaries: (schoolId: string) => ['payroll-beneficiaries', schoolId] as const,
  beneficiaryList: (schoolId: string, filter: BeneficiaryFilter) => ['payroll-beneficiaries', schoolId, filter.activeOnly ? 'active' : 'all', filter.search ?? ''] as const,
};

export const accountsQuery = (category?: AccountCategory) =>
  queryOptions({ queryKey: directoryKeys.accounts(category), queryFn: () => listOperationAccounts(category), staleTime: 5 * 60_000 });

export const partiesQuery = (kind: PartyKind, schoolId: string, includeInactive = false) =>
  queryOptions({ queryKey: directoryKeys.partyList(kind, schoolId, includeInactive), queryFn: () => listParties(kind, schoolId, includeInactive), enabled: !!schoolId });

export const donorsQuery = (schoolId: string) => queryOptions({ queryKey: directoryKeys.donors(schoolId), queryFn: () => listDonors(schoolId), enabled: !!schoolId });

export const beneficiariesQuery = (schoolId: string, filter: BeneficiaryFilter = {}) =>
  queryOptions({ queryKey: directoryKeys.beneficiaryList(schoolId, filter), queryFn: () => listPayrollBeneficiaries(schoolId, filter), enabled: !!schoolId });

type Created = Awaited<ReturnType<typeof createParty>>;

export function useCreateParty(kind: PartyKind, schoolId: string, options?: WriteOptions<Created, PartyInput>) {
  return useWrite({ mutationFn: (body: PartyInput) => createParty(kind, schoolId, body), refresh: () => [directoryKeys.parties(kind, schoolId)] }, options);
}
export function useUpdateParty(kind: PartyKind, schoolId: string, options?: WriteOptions<{ message?: string }, { partyId: string; body: PartyInput }>) {
  return useWrite({ mutationFn: ({ partyId, body }: { partyId: string; body: PartyInput }) => updateParty(kind, partyId, body), refresh: () => [directoryKeys.parties(kind, schoolId)] }, options);
}
export function useDeactivateParty(kind: PartyKind, schoolId: string, options?: WriteOptions<{ message?: string }, string>) {
  return useWrite({ mutationFn: (partyId: string) => deactivateParty(kind, partyId), refresh: () => [directoryKeys.parties(kind, schoolId)] }, options);
}
export function useCreateDonor(schoolId: string, options?: WriteOptions<Awaited<ReturnType<typeof createDonor>>, DonorInput>) {
  return useWrite({ mutationFn: (body: DonorInput) => createDonor(schoolId, body), refresh: () => [directoryKeys.donors(schoolId)] }, options);
}
export function useDeleteAttachment(refresh: () => readonly (readonly unknown[])[], options?: WriteOptions<{ message?: string }, string>) {
  return useWrite({ mutationFn: (attachmentId: string) => deleteAttachment(attachmentId), refresh }, options);
}
