import { useCallback, useEffect, useState } from 'react';
import { OfflineQueue, QUEUE_CHANGE_EVENT, type QueuedMutation } from './queue';

/** The queued writes, re-read at every queue change and when the network comes back. */
export function useQueuedMutations() {
  const [records, setRecords] = useState<QueuedMutation[] | null>(null);
  const reload = useCallback(() => {
    OfflineQueue.getAll()
      .then(setRecords)
      .catch(() => setRecords([]));
  }, []);
  useEffect(() => {
    reload();
    window.addEventListener(QUEUE_CHANGE_EVENT, reload);
    window.addEventListener('online', reload);
    return () => {
      window.removeEventListener(QUEUE_CHANGE_EVENT, reload);
      window.removeEventListener('online', reload);
    };
  }, [reload]);
  return { records, reload };
}

/** Number of queued writes (any status). */
export function useQueueCount(): number {
  const { records } = useQueuedMutations();
  return records?.length ?? 0;
}
