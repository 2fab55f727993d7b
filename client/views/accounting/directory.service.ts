import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type {
  AccountCategory,
  Attachment,
  AttachmentKind,
  Donor,
  DonorInput,
  OperationAccount,
  Party,
  PartyInput,
  PartyKind,
  PayrollBeneficiaries,
} from './directory.types';

const id = encodeURIComponent;
type Message = { message?: string };

export function listOperationAccounts(category?: AccountCategory): Promise<{ items: OperationAccount[] }> {
  return apiClient.get(`/api/operation-accounts${listQuery({ category })}`);
}

const partyWord: Record<PartyKind, string> = { clients: 'client', suppliers: 'fournisseur' };

export function listParties(kind: PartyKind, schoolId: string, includeInactive = false): Promise<{ items: Party[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/${kind}${includeInactive ? '?includeInactive=1' : ''}`);
}
export function createParty(kind: PartyKind, schoolId: string, body: PartyInput): Promise<Message & { client?: { id: string }; supplier?: { id: string } }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/${kind}`, body, { offlineDescription: `Création d'un ${partyWord[kind]}` });
}
export function updateParty(kind: PartyKind, partyId: string, body: PartyInput): Promise<Message> {
  return apiClient.put(`/api/${kind}/${id(partyId)}`, body, { offlineDescription: `Modification d'un ${partyWord[kind]}` });
}
export function deactivateParty(kind: PartyKind, partyId: string): Promise<Message> {
  return apiClient.delete(`/api/${kind}/${id(partyId)}`, { offlineDescription: `Désactivation d'un ${partyWord[kind]}` });
}

export function listDonors(schoolId: string): Promise<{ items: Donor[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/donors`);
}
export function createDonor(schoolId: string, body: DonorInput): Promise<Message & { donor?: { id: string } }> {
  return apiClient.post(`/api/schools/${id(schoolId)}/donors`, body, { offlineDescription: "Création d'un donateur" });
}

export interface BeneficiaryFilter {
  activeOnly?: boolean;
  search?: string;
  yearId?: string;
}
export function listPayrollBeneficiaries(schoolId: string, filter: BeneficiaryFilter = {}): Promise<PayrollBeneficiaries> {
  const query = listQuery({ activeOnly: filter.activeOnly ? '1' : undefined, search: filter.search || undefined, yearId: filter.yearId });
  return apiClient.get(`/api/schools/${id(schoolId)}/payroll-beneficiaries${query}`);
}

/** Files go one per request, after the record is saved; a file cannot be queued offline (the client refuses it). */
export function uploadAttachment(kind: AttachmentKind, ownerId: string, file: File): Promise<Message & { attachment?: Attachment }> {
  const form = new FormData();
  form.append('file', file);
  return apiClient.post(`/api/attachments/${kind}/${id(ownerId)}`, form);
}
export function deleteAttachment(attachmentId: string): Promise<Message> {
  return apiClient.delete(`/api/attachments/${id(attachmentId)}`, { offlineDescription: "Suppression d'une pièce jointe" });
}
