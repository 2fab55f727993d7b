import { apiClient } from '@/core/api';
import { listQuery, type PagedAnswer } from '@/shared/list';
import type { CancellationInput, ExtraSessionInput, ExtraSessionRequest, RequestKind, SchoolRequestFilter, SessionCancellationRequest, TeacherRequest } from './requests.types';

const id = encodeURIComponent;
/** The teacher side asks for plain JSON. */
const PLAIN = { contentType: 'application/json', accept: 'application/json' } as const;
const PATHS: Record<RequestKind, string> = { extra: 'extra-sessions', cancellation: 'session-cancellations' };

/** A body without its empty description when filing ("left out"), with null when editing. */
function withDescription<T extends { description: string | null }>(input: T, editing: boolean) {
  const { description, ...rest } = input;
  if (description) return { ...rest, description };
  return editing ? { ...rest, description: null } : rest;
}

export function listExtraSessions(membershipId: string): Promise<{ items: ExtraSessionRequest[] }> {
  return apiClient.get(`/api/extra-sessions${listQuery({ membershipId })}`, PLAIN);
}

export function createExtraSession(input: ExtraSessionInput): Promise<unknown> {
  return apiClient.post('/api/extra-sessions', withDescription(input, false), { ...PLAIN, offlineDescription: "Demande de séance supplémentaire" });
}

export function updateExtraSession(requestId: string, input: ExtraSessionInput): Promise<unknown> {
  const { membershipId: _unused, ...body } = input;
  return apiClient.patch(`/api/extra-sessions/${id(requestId)}`, withDescription(body, true), { ...PLAIN, offlineDescription: "Modification d'une demande de séance supplémentaire" });
}

export function listSessionCancellations(membershipId: string): Promise<{ items: SessionCancellationRequest[] }> {
  return apiClient.get(`/api/session-cancellations${listQuery({ membershipId })}`, PLAIN);
}

export function createSessionCancellation(input: CancellationInput): Promise<unknown> {
  return apiClient.post('/api/session-cancellations', withDescription(input, false), { ...PLAIN, offlineDescription: "Demande d'annulation de séance" });
}

export function updateSessionCancellation(requestId: string, input: CancellationInput): Promise<unknown> {
  const { membershipId: _unused, ...body } = input;
  return apiClient.put(`/api/session-cancellations/${id(requestId)}`, withDescription(body, true), { ...PLAIN, offlineDescription: "Modification d'une demande d'annulation" });
}

/** The teacher withdraws his pending request. */
export function withdrawRequest(kind: RequestKind, requestId: string): Promise<unknown> {
  return apiClient.post(`/api/${PATHS[kind]}/${id(requestId)}/cancel`, {}, { ...PLAIN, offlineDescription: 'Retrait d’une demande' });
}

export function listSchoolRequests(kind: RequestKind, schoolId: string, filter: SchoolRequestFilter, limit: number): Promise<PagedAnswer<TeacherRequest>> {
  return apiClient.get(`/api/schools/${id(schoolId)}/${PATHS[kind]}${listQuery({ yearId: filter.yearId, status: filter.status, page: filter.page, limit })}`);
}

export function approveRequest(kind: RequestKind, requestId: string, comment?: string): Promise<unknown> {
  return apiClient.post(`/api/${PATHS[kind]}/${id(requestId)}/approve`, comment ? { comment } : {}, { offlineDescription: 'Approbation d’une demande' });
}

export function rejectRequest(kind: RequestKind, requestId: string, comment: string): Promise<unknown> {
  return apiClient.post(`/api/${PATHS[kind]}/${id(requestId)}/reject`, { comment }, { offlineDescription: 'Rejet d’une demande' });
}
