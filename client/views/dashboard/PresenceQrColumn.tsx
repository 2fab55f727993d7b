import { Suspense, lazy } from 'react';
import { Link } from 'react-router';
import type { DirectorDashboardAnswer } from '@/core/context';
import { isDirector, isStaff } from '@/core/session/roles';

// The card lives with presence control; loaded only when the school shows its code.
const QrDisplayCard = lazy(() => import('@/views/presence').then((m) => ({ default: m.QrDisplayCard })));

/** Whether the dashboard shows the live presence QR code: the school requires it and the user is staff there. */
export function showsPresenceQr(answer: DirectorDashboardAnswer): boolean {
  return Boolean(answer.school && answer.sessionControl?.qrEnabled && isStaff(answer.membership?.roles ?? []));
}

/** The school's live presence QR code, what it is required for, and (for the direction) the dedicated screen. */
export function PresenceQrColumn({ answer }: { answer: DirectorDashboardAnswer }) {
  if (!answer.school || !showsPresenceQr(answer)) return null;
  const roles = answer.membership?.roles ?? [];
  return (
    <div className="space-y-2">
      <Suspense fallback={<div className="h-80 animate-pulse rounded-xl bg-slate-200/50" />}>
        <QrDisplayCard schoolId={answer.school.id} />
      </Suspense>
      <p className="text-center text-xs text-slate-500">
        {answer.sessionControl?.qrRequiredAtClose
          ? 'Le QR est exigé au démarrage et à la clôture des cours.'
          : 'Le QR est exigé au démarrage des cours.'}
      </p>
      {isDirector(roles) && (
        <p className="text-center text-xs">
          <Link to="/controle-presence?tab=qr" className="text-brand underline">
            Ouvrir l'écran dédié
          </Link>
        </p>
      )}
    </div>
  );
}
