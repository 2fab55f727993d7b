import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { listNotifications, markAllNotificationsRead, markNotificationRead } from './notifications.service';

export const notificationKeys = {
  all: ['notifications'] as const,
};

/** The view asks for the latest 100. */
export function notificationsQuery() {
  return queryOptions({
    queryKey: notificationKeys.all,
    queryFn: () => listNotifications(100, 0),
  });
}

export function useMarkNotificationRead(options?: WriteOptions<unknown, string>) {
  return useWrite({ mutationFn: markNotificationRead, refresh: () => [notificationKeys.all] }, options);
}

export function useMarkAllNotificationsRead(options?: WriteOptions<unknown, void>) {
  return useWrite({ mutationFn: () => markAllNotificationsRead(), refresh: () => [notificationKeys.all] }, options);
}
