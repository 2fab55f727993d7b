import { useState } from 'react';
import { LoaderCircle, RotateCcw, Trash2 } from 'lucide-react';
import { Badge, Button, Card, cn, type BadgeVariant } from '@/shared/ui';
import { formatRelative } from '@/shared/format';
import type { QueuedMutation } from '@/core/offline';

const methodLook: Record<string, string> = {
  POST: 'bg-emerald-100 text-emerald-800',
  PUT: 'bg-sky-100 text-sky-800',
  PATCH: 'bg-sky-100 text-sky-800',
  DELETE: 'bg-red-100 text-red-800',
};

const statusLook: Record<QueuedMutation['status'], { label: string; variant: BadgeVariant }> = {
  pending: { label: 'En attente', variant: 'warning' },
  syncing: { label: 'Synchronisation', variant: 'info' },
  failed: { label: 'Echec', variant: 'danger' },
};

interface QueueRowProps {
  record: QueuedMutation;
  onRetry?: () => Promise<void>;
  onRemove: () => Promise<void>;
}

export function QueueRow({ record, onRetry, onRemove }: QueueRowProps) {
  const [busy, setBusy] = useState(false);
  const status = statusLook[record.status];
  const run = (action: () => Promise<void>) => async () => {
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card className={cn('flex items-start gap-4 p-4', record.status === 'failed' && 'border-red-200 bg-red-50/30')} data-testid="queue-row">
      <span className={cn('mt-0.5 w-16 shrink-0 rounded-md py-1 text-center font-mono text-xs font-bold', methodLook[record.method])}>{record.method}</span>
      <div className="min-w-0 flex-1">
        <p className="font-medium text-slate-900">{record.meta.description}</p>
        <p className="mt-0.5 truncate font-mono text-xs text-slate-500">{record.endpoint}</p>
        <p className="mt-1 text-xs text-slate-400">{formatRelative(record.timestamp)}</p>
        {record.errorMessage && <p className="mt-1.5 text-sm text-red-700">{record.errorMessage}</p>}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <Badge variant={status.variant}>
          {record.status === 'syncing' && <LoaderCircle className="animate-spin" />}
          {status.label}
        </Badge>
        {record.retryCount > 0 && (
          <span className="text-xs text-slate-500" title="Tentatives">
            {record.retryCount} essai{record.retryCount > 1 ? 's' : ''}
          </span>
        )}
        {onRetry && record.status === 'failed' && (
          <Button variant="ghost" size="icon-sm" title="Reessayer" aria-label="Reessayer" disabled={busy} onClick={run(onRetry)}>
            <RotateCcw />
          </Button>
        )}
        <Button variant="ghost" size="icon-sm" title="Supprimer" aria-label="Supprimer" disabled={busy || record.status === 'syncing'} onClick={run(onRemove)} className="text-slate-500 hover:bg-red-50 hover:text-red-700">
          <Trash2 />
        </Button>
      </div>
    </Card>
  );
}
