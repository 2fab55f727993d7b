import { apiClient } from '@/core/api/ApiClient';

/** The roles the server grants the signed-in user now. */
export function getMyRoles(): Promise<{ roles?: string[] }> {
  return apiClient.get('/api/me/roles');
}
