import { queryOptions, useMutation, useQueryClient, type UseMutationOptions } from '@tanstack/react-query';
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

type Options<V> = Omit<UseMutationOptions<unknown, Error, V>, 'mutationFn'>;

function useRefreshingMutation<V>(mutationFn: (v: V) => Promise<unknown>, options: Options<V> = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<unknown, Error, V>({
    ...rest,
    mutationFn,
    onSuccess: async (...args) => {
      await queryClient.invalidateQueries({ queryKey: notificationKeys.all });
      await onSuccess?.(...args);
    },
  });
}

export function useMarkNotificationRead(options?: Options<string>) {
  return useRefreshingMutation(markNotificationRead, options);
}

export function useMarkAllNotificationsRead(options?: Options<void>) {
  return useRefreshingMutation(() => markAllNotificationsRead(), options);
}
