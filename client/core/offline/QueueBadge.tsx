import { Link } from 'react-router';
import { CloudUpload } from 'lucide-react';
import { Tooltip } from '@/shared/ui';
import { useQueueCount } from './useQueue';

export interface QueueBadgeProps {
  /** The workspace's queue view: `/file-attente`, `/caisse/file-attente` or `/enseignant/file-attente`. */
  to: string;
}

/** Top-bar badge: shown only while writes wait in the queue; leads to the queue view. */
export function QueueBadge({ to }: QueueBadgeProps) {
  const count = useQueueCount();
  if (count === 0) return null;
  return (
    <Tooltip content="Modifications en attente de synchronisation">
      <Link
        to={to}
        data-testid="queue-badge"
        aria-label={`${count} modification${count > 1 ? 's' : ''} en attente de synchronisation`}
        className="inline-flex h-9 items-center gap-1.5 rounded-full border border-amber-300 bg-amber-50 px-3 text-sm font-semibold text-amber-800 transition-colors hover:bg-amber-100 focus-visible:outline-none focus-visible:ring-4 focus-visible:ring-amber-300/50"
      >
        <CloudUpload aria-hidden className="size-4" />
        <span>{count}</span>
      </Link>
    </Tooltip>
  );
}
