import { apiClient } from '@/core/api';

export interface Notification {
  id: string;
  type: string;
  title: string;
  message: string;
  link?: string | null;
  read: boolean;
  createdAt: string;
}

export interface NotificationList {
  items: Notification[];
  unreadCount: number;
}

export function listNotifications(limit = 50, offset = 0): Promise<NotificationList> {
  return apiClient.get<NotificationList>(`/api/notifications?limit=${limit}&offset=${offset}`);
}

export function markNotificationRead(id: string): Promise<unknown> {
  return apiClient.patch(`/api/notifications/${encodeURIComponent(id)}`, undefined, { offlineDescription: 'Notification lue' });
}

export function markAllNotificationsRead(): Promise<unknown> {
  return apiClient.post('/api/notifications/read-all', undefined, { offlineDescription: 'Notifications lues' });
}
