import { WifiOff } from 'lucide-react';
import { useNetworkStatus } from './network';

/** Amber bar at the top of every frame while the system reports no network. */
export function OfflineBanner() {
  const { isOnline } = useNetworkStatus();
  if (isOnline) return null;
  return (
    <div role="status" className="flex items-center justify-center gap-2 border-b border-amber-300 bg-amber-100 px-4 py-2 text-sm font-medium text-amber-900">
      <WifiOff aria-hidden className="size-4 shrink-0" />
      <span>Vous etes hors-ligne. Les modifications seront synchronisees automatiquement.</span>
    </div>
  );
}
