import { useState } from 'react';
import { CircleCheckBig, RefreshCw, Trash2, WifiOff } from 'lucide-react';
import { Badge, Button, Card, LoadingBlock } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { usePageTitle } from '@/core/navigation/titleStore';
import { OfflineQueue, syncedText, syncQueue, useNetworkStatus, useQueuedMutations } from '@/core/offline';
import { QueueRow } from './QueueRow';

export const OFFLINE_SYNC_REFUSED = 'Impossible de synchroniser hors-ligne';

/** The writes waiting in the offline queue, with retry, delete and a manual replay. */
export function OfflineQueuePage() {
  usePageTitle("File d'attente hors-ligne");
  const { records, reload } = useQueuedMutations();
  const { isOnline } = useNetworkStatus();
  const [syncing, setSyncing] = useState(false);

  const failed = records?.filter((r) => r.status === 'failed') ?? [];
  const waiting = records?.filter((r) => r.status !== 'failed') ?? [];
  const empty = records !== null && records.length === 0;

  const synchronise = async () => {
    if (!isOnline) return void toast.error(OFFLINE_SYNC_REFUSED);
    setSyncing(true);
    try {
      const result = await syncQueue(true);
      if (result.synced > 0) toast.success(syncedText(result.synced));
      if (result.failed > 0) toast.error(`${result.failed} en echec`);
      if (result.synced === 0 && result.failed === 0) toast.success('Tout est a jour');
    } finally {
      setSyncing(false);
      reload();
    }
  };

  const clearAll = async () => {
    if (!window.confirm('Supprimer toutes les modifications en attente ? Cette action est irreversible.')) return;
    await OfflineQueue.clear();
    toast.success("File d'attente videe");
  };

  const retry = async (id: string) => {
    if (!isOnline) return void toast.error(OFFLINE_SYNC_REFUSED);
    await OfflineQueue.update(id, { status: 'pending' });
    const result = await syncQueue(false);
    if (result.synced > 0) toast.success('Modification synchronisee');
    else if (result.failed > 0) toast.error('La modification a de nouveau echoue');
    reload();
  };

  const remove = async (id: string) => {
    await OfflineQueue.remove(id);
    toast.success('Element supprime de la file');
  };

  return (
    <div className="mx-auto w-full max-w-5xl space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h2 className="text-2xl font-bold tracking-tight text-slate-900">File d'attente hors-ligne</h2>
          <p className="mt-1 text-sm text-slate-500">
            {records === null || empty ? 'Aucune modification en attente' : `${waiting.length} en attente, ${failed.length} en echec`}
          </p>
        </div>
        <div className="flex items-center gap-2">
          {!isOnline && (
            <Badge variant="warning" className="h-8 px-3 text-sm">
              <WifiOff className="size-3.5!" />
              Hors-ligne
            </Badge>
          )}
          {!empty && records !== null && (
            <>
              <Button onClick={synchronise} disabled={syncing || !isOnline}>
                <RefreshCw className={syncing ? 'animate-spin' : undefined} />
                Synchroniser
              </Button>
              <Button variant="outline" onClick={clearAll} disabled={syncing || waiting.some((r) => r.status === 'syncing')} className="text-red-700 hover:bg-red-50 hover:text-red-800">
                <Trash2 />
                Tout supprimer
              </Button>
            </>
          )}
        </div>
      </div>

      {records === null ? (
        <LoadingBlock />
      ) : empty ? (
        <Card className="flex flex-col items-center px-6 py-16 text-center">
          <div className="mb-4 flex size-14 items-center justify-center rounded-full bg-emerald-50 text-emerald-600 ring-8 ring-emerald-50/60">
            <CircleCheckBig className="size-7" />
          </div>
          <p className="text-lg font-semibold text-slate-900">Tout est synchronise</p>
          <p className="mt-1 text-sm text-slate-500">Les nouvelles modifications hors-ligne apparaitront ici</p>
        </Card>
      ) : (
        <>
          {failed.length > 0 && (
            <section className="space-y-3">
              <h2 className="text-sm font-semibold tracking-wide text-red-700 uppercase">En echec ({failed.length})</h2>
              <div className="space-y-2">
                {failed.map((r) => (
                  <QueueRow key={r.id} record={r} onRetry={() => retry(r.id)} onRemove={() => remove(r.id)} />
                ))}
              </div>
            </section>
          )}
          {waiting.length > 0 && (
            <section className="space-y-3">
              <h2 className="text-sm font-semibold tracking-wide text-slate-600 uppercase">En attente ({waiting.length})</h2>
              <div className="space-y-2">
                {waiting.map((r) => (
                  <QueueRow key={r.id} record={r} onRemove={() => remove(r.id)} />
                ))}
              </div>
            </section>
          )}
        </>
      )}
    </div>
  );
}

export default OfflineQueuePage;
