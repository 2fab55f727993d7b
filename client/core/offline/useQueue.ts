import { useCallback, useEffect, useRef, useState } from 'react';
import { OfflineQueue, QUEUE_CHANGE_EVENT, type QueuedMutation } from './queue';

/** The queued writes, re-read at every queue change and when the network comes back. */
export function useQueuedMutations() {
  const [records, setRecords] = useState<QueuedMutation[] | null>(null);
  // A read still running when the component goes away (a closed screen, a page being left) is dropped.
  const mounted = useRef(true);
  const reload = useCallback(() => {
    OfflineQueue.getAll()
      .catch(() => [])
      .then((found) => {
        if (mounted.current) setRecords(found);
      });
  }, []);
  useEffect(() => {
    mounted.current = true;
    reload();
    window.addEventListener(QUEUE_CHANGE_EVENT, reload);
    window.addEventListener('online', reload);
    return () => {
      mounted.current = false;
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
