import { useQuery } from '@tanstack/react-query';
import { Bell } from 'lucide-react';
import { Link } from 'react-router';
import { notificationsQuery } from './notifications.queries';

/** The top bar's bell: leads to the workspace's notifications, with the unread count when there is one. */
export function NotificationBell({ to }: { to: string }) {
  const { data } = useQuery(notificationsQuery());
  const unread = data?.unreadCount ?? 0;
  return (
    <Link
      to={to}
      title="Notifications"
      aria-label={unread > 0 ? `Notifications (${unread} non lues)` : 'Notifications'}
      className="relative flex size-10 items-center justify-center rounded-lg text-slate-600 transition-colors hover:bg-slate-100 hover:text-brand"
    >
      <Bell aria-hidden className="size-5" />
      {unread > 0 && (
        <span className="absolute top-1 right-1 flex h-4.5 min-w-4.5 items-center justify-center rounded-full bg-brand-orange px-1 text-[10px] leading-none font-bold text-white ring-2 ring-white">
          {unread > 99 ? '99+' : unread}
        </span>
      )}
    </Link>
  );
}
