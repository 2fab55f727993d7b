import { Menu } from 'lucide-react';
import { QueueBadge } from '@/core/offline';
import { NotificationBell } from '@/core/notifications/NotificationBell';
import { useTitle } from './titleStore';
import { workspaceTargets, type Workspace } from './rules';

export interface TopbarProps {
  workspace: Workspace;
  narrow: boolean;
  onOpenMenu: () => void;
}

/** Menu button (narrow windows), the current title, the offline-queue badge and the bell. */
export function Topbar({ workspace, narrow, onOpenMenu }: TopbarProps) {
  const title = useTitle();
  const targets = workspaceTargets[workspace];
  return (
    <header className="sticky top-0 z-20 flex h-16 shrink-0 items-center gap-3 border-b border-slate-200 bg-white/95 px-4 backdrop-blur sm:px-6">
      {narrow && (
        <button
          type="button"
          aria-label="Ouvrir le menu"
          onClick={onOpenMenu}
          className="flex size-9 cursor-pointer items-center justify-center rounded-lg text-slate-600 hover:bg-slate-100"
        >
          <Menu aria-hidden className="size-5" />
        </button>
      )}
      <h1 className="min-w-0 flex-1 truncate text-lg font-semibold text-brand" data-testid="topbar-title">
        {title}
      </h1>
      <div className="flex items-center gap-2">
        <QueueBadge to={targets.queue} />
        <NotificationBell to={targets.notifications} />
      </div>
    </header>
  );
}
