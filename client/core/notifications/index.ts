export { listNotifications, markNotificationRead, markAllNotificationsRead, type Notification, type NotificationList } from './notifications.service';
export { notificationKeys, notificationsQuery, useMarkNotificationRead, useMarkAllNotificationsRead } from './notifications.queries';
export { notificationIcon, unreadLabel } from './notificationIcons';
export { NotificationBell } from './NotificationBell';
