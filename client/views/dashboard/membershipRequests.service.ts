import { apiClient } from '@/core/api';

/** Accepts a request to join the school: the applicant becomes a member with the roles asked. */
export function acceptMembershipRequest(id: string): Promise<unknown> {
  return apiClient.post(`/api/membership-requests/${encodeURIComponent(id)}/accept`, {}, { offlineDescription: "Acceptation d'une demande d'adhésion" });
}

/** Refuses a request to join the school. */
export function refuseMembershipRequest(id: string): Promise<unknown> {
  return apiClient.post(`/api/membership-requests/${encodeURIComponent(id)}/refuse`, {}, { offlineDescription: "Refus d'une demande d'adhésion" });
}
