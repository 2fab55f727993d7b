import { apiClient, type RequestOptions } from '@/core/api';

export interface UserProfile {
  firstname?: string | null;
  lastname?: string | null;
  email?: string | null;
  phone?: string | null;
  npi?: string | null;
}

export interface ProfileChanges {
  firstname: string;
  lastname: string;
  email: string;
  phone: string;
}

/** Plain JSON, never queued offline. */
const plainJson: RequestOptions = { contentType: 'application/json', accept: 'application/json', skipOfflineQueue: true };

export function getUserProfile(): Promise<UserProfile> {
  return apiClient.get<UserProfile>('/api/user/profile', plainJson);
}

export function updateUserProfile(changes: ProfileChanges): Promise<{ user: UserProfile }> {
  return apiClient.patch<{ user: UserProfile }>('/api/user/profile', changes, plainJson);
}

export function changePassword(currentPassword: string, newPassword: string): Promise<unknown> {
  return apiClient.post('/api/user/change-password', { currentPassword, newPassword }, plainJson);
}
