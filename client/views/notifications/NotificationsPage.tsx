import { useQuery } from '@tanstack/react-query';
import { BellOff, CheckCheck } from 'lucide-react';
import { useNavigate } from 'react-router';
import { usePageTitle } from '@/core/navigation/titleStore';
import { toast } from '@/shared/toast';
import { Badge, Button, Card, Skeleton, Skeletons } from '@/shared/ui';
import { NotificationCard } from './NotificationCard';
import { notificationsQuery, unreadLabel, useMarkAllNotificationsRead, useMarkNotificationRead, type Notification } from '@/core/notifications';

function Placeholders() {
  return (
    <div className="space-y-3" aria-busy>
      <Skeleton className="h-7 w-56 rounded bg-slate-200" />
      <Skeleton className="h-4 w-32 rounded bg-slate-200/70" />
      <Skeletons count={5} className="h-20 rounded-xl bg-slate-200/60" />
    </div>
  );
}

export function NotificationsPage() {
  usePageTitle('Notifications');
  const navigate = useNavigate();
  const { data, isLoading } = useQuery(notificationsQuery());
  const markOne = useMarkNotificationRead();
  const markAll = useMarkAllNotificationsRead({ onSuccess: () => toast.success('Toutes les notifications ont été marquées comme lues') });

  if (isLoading) return <Placeholders />;
  const items = data?.items ?? [];
  const unread = data?.unreadCount ?? 0;

  const open = (n: Notification) => {
    if (!n.read) markOne.mutate(n.id);
    if (!n.link) return;
    // Links are application paths; any other address leaves to the host's browser.
    if (n.link.startsWith('/')) navigate(n.link);
    else window.location.assign(n.link);
  };

  return (
    <div className="mx-auto max-w-3xl space-y-5">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-3">
          <h2 className="text-xl font-semibold text-slate-900">Vos notifications</h2>
          {unread > 0 && <Badge>{unreadLabel(unread)}</Badge>}
        </div>
        {unread > 0 && (
          <Button variant="outline" size="sm" onClick={() => markAll.mutate()} disabled={markAll.isPending}>
            <CheckCheck />
            Tout marquer comme lu
          </Button>
        )}
      </div>
      {items.length === 0 ? (
        <Card className="flex flex-col items-center gap-2 px-6 py-14 text-center">
          <span className="flex size-14 items-center justify-center rounded-full bg-slate-100">
            <BellOff aria-hidden className="size-7 text-slate-400" />
          </span>
          <p className="mt-2 font-semibold text-slate-900">Aucune notification</p>
          <p className="text-sm text-slate-500">Vous n'avez pas encore de notifications.</p>
        </Card>
      ) : (
        <div className="space-y-3">
          {items.map((n) => (
            <NotificationCard key={n.id} notification={n} onOpen={open} onMarkRead={(x) => markOne.mutate(x.id)} />
          ))}
        </div>
      )}
    </div>
  );
}

export default NotificationsPage;
