import { useSyncExternalStore } from 'react';

/** The system's online flag. */
export function isOnline(): boolean {
  return typeof navigator === 'undefined' || navigator.onLine !== false;
}

function subscribe(listener: () => void): () => void {
  window.addEventListener('online', listener);
  window.addEventListener('offline', listener);
  return () => {
    window.removeEventListener('online', listener);
    window.removeEventListener('offline', listener);
  };
}

export interface NetworkStatus {
  isOnline: boolean;
}

/** Re-read on the window's `online` and `offline` events. */
export function useNetworkStatus(): NetworkStatus {
  const online = useSyncExternalStore(subscribe, isOnline, () => true);
  return { isOnline: online };
}
