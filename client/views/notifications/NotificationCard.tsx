import { Check, ExternalLink } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { formatRelative } from '@/shared/format';
import { cn } from '@/shared/ui';
import { notificationIcon, type Notification } from '@/core/notifications';

export interface NotificationCardProps {
  notification: Notification;
  onOpen: (notification: Notification) => void;
  onMarkRead: (notification: Notification) => void;
}

export function NotificationCard({ notification: n, onOpen, onMarkRead }: NotificationCardProps) {
  const Icon = notificationIcon(n.type);
  const unread = !n.read;
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onOpen(n);
    }
  };
  return (
    <article
      role="button"
      tabIndex={0}
      onClick={() => onOpen(n)}
      onKeyDown={onKey}
      data-unread={unread || undefined}
      className={cn(
        'flex cursor-pointer gap-4 rounded-xl border p-4 transition-shadow hover:shadow-md focus-visible:ring-4 focus-visible:ring-brand/20 focus-visible:outline-none',
        unread ? 'border-l-4 border-slate-200 border-l-brand bg-brand-50' : 'border-slate-200 bg-white',
      )}
    >
      <span className={cn('flex size-10 shrink-0 items-center justify-center rounded-full', unread ? 'bg-brand text-white' : 'bg-slate-100 text-slate-500')}>
        <Icon aria-hidden className="size-5" />
      </span>
      <div className="min-w-0 flex-1">
        <div className="flex items-start justify-between gap-3">
          <h3 className={cn('text-sm text-slate-900', unread ? 'font-bold' : 'font-medium')}>{n.title}</h3>
          <span className="shrink-0 text-xs text-slate-500">{formatRelative(n.createdAt)}</span>
        </div>
        <p className="mt-1 text-sm text-slate-600">{n.message}</p>
        {n.link && (
          <p className="mt-2 inline-flex items-center gap-1 text-xs font-medium text-brand">
            <ExternalLink aria-hidden className="size-3.5" />
            Voir les détails
          </p>
        )}
      </div>
      {unread && (
        <button
          type="button"
          title="Marquer comme lu"
          aria-label="Marquer comme lu"
          onClick={(e) => {
            e.stopPropagation();
            onMarkRead(n);
          }}
          className="flex size-8 shrink-0 cursor-pointer items-center justify-center self-start rounded-full text-brand hover:bg-white"
        >
          <Check aria-hidden className="size-4" />
        </button>
      )}
    </article>
  );
}
