import { WifiOff } from 'lucide-react';
import type { ReactNode } from 'react';
import { formatDateTime } from '@/shared/format';
import { cn } from '@/shared/ui';

export const DATA_UNKNOWN_OFFLINE = "Ces données ne sont pas enregistrées sur cet appareil : elles s'afficheront au retour de la connexion.";
export const VIEW_UNAVAILABLE_OFFLINE = "Cette page n'a pas encore été ouverte sur cet appareil : elle s'affichera au retour de la connexion.";

/** "Hors-ligne : chiffres enregistrés le 05/01/2026 14:30. Ils peuvent avoir changé depuis." (no date when unknown) */
export function savedFiguresText(savedAt: number | undefined): string {
  const when = savedAt ? `le ${formatDateTime(savedAt)}` : 'sur cet appareil';
  return `Hors-ligne : chiffres enregistrés ${when}. Ils peuvent avoir changé depuis.`;
}

/** An amber notice about what cannot be known or shown without the server. */
export function OfflineNotice({ title, children, className }: { title?: string; children: ReactNode; className?: string }) {
  return (
    <div role="status" data-testid="offline-notice" className={cn('flex gap-3 rounded-lg border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900', className)}>
      <WifiOff aria-hidden className="mt-0.5 size-4 shrink-0" />
      <div className="min-w-0 flex-1">
        {title && <p className="font-semibold">{title}</p>}
        <div className={cn(title && 'mt-0.5')}>{children}</div>
      </div>
    </div>
  );
}

/** Data never loaded on this device, asked for while the server cannot be reached. */
export function OfflineUnavailable({ children = DATA_UNKNOWN_OFFLINE, className }: { children?: ReactNode; className?: string }) {
  return (
    <OfflineNotice title="Hors-ligne" className={className}>
      {children}
    </OfflineNotice>
  );
}

/** Figures shown from this device's saved answers while the server cannot be reached. */
export function SavedFiguresNotice({ savedAt, className }: { savedAt: number | undefined; className?: string }) {
  return <OfflineNotice className={className}>{savedFiguresText(savedAt)}</OfflineNotice>;
}
