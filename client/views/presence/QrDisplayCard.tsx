import { useQuery } from '@tanstack/react-query';
import { QrCode, ShieldAlert, ShieldOff, Smartphone, Hourglass } from 'lucide-react';
import type { ReactNode } from 'react';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent } from '@/shared/ui';
import { QrCodeImage } from './QrCodeImage';
import { qrDisplayStateQuery, useRequestQrDisplayPairing } from './presence.queries';

interface QrDisplayCardProps {
  schoolId: string;
  /** Hides the authorisation request button. */
  hideRequestButton?: boolean;
}

function Message({ icon: Icon, title, children }: { icon: typeof QrCode; title: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col items-center gap-3 py-6 text-center">
      <span className="flex size-12 items-center justify-center rounded-full bg-slate-100 text-slate-500">
        <Icon aria-hidden className="size-6" />
      </span>
      <h3 className="text-base font-semibold text-slate-900">{title}</h3>
      {children}
    </div>
  );
}

/**
 * The school's live presence QR code on an authorised screen: the state is fetched when shown and every 10
 * seconds (also in the background), and the code shown is always the last payload received. The card
 * never computes a code itself.
 */
export function QrDisplayCard({ schoolId, hideRequestButton = false }: QrDisplayCardProps) {
  const { data: state } = useQuery(qrDisplayStateQuery(schoolId));
  const pairing = useRequestQrDisplayPairing(schoolId);

  const request = () =>
    pairing.mutate(undefined, {
      onSuccess: () => toast.success('Demande envoyée à la direction'),
      onError: (error) => toast.error('Demande impossible', { description: error.message }),
    });

  let body: ReactNode;
  if (!state) {
    body = (
      <div className="flex flex-col items-center gap-3 py-6" aria-busy data-testid="qr-card-loading">
        <div className="size-40 animate-pulse rounded-xl bg-slate-200/70" />
        <div className="h-4 w-48 animate-pulse rounded bg-slate-200/70" />
      </div>
    );
  } else if (!state.qrEnabled) {
    body = (
      <Message icon={ShieldOff} title="QR non activé">
        <p className="max-w-sm text-sm text-slate-600">
          Activez « Exiger le QR au démarrage » dans l'onglet Réglages pour afficher le QR code ici.
        </p>
      </Message>
    );
  } else if (!state.deviceRecognized) {
    body = (
      <Message icon={ShieldAlert} title="Appareil non identifiable">
        <p className="max-w-sm text-sm text-slate-600">
          Ce navigateur n'autorise pas le stockage local, nécessaire pour reconnaître l'appareil. Essayez hors navigation privée.
        </p>
      </Message>
    );
  } else if (state.status === 'pending') {
    body = (
      <Message icon={Hourglass} title="En attente d'autorisation">
        <p className="max-w-sm text-sm text-slate-600">
          Communiquez ce code à la direction pour qu'elle autorise cet appareil à afficher le QR.
        </p>
        <p className="font-mono text-4xl font-bold tracking-[0.4em] text-brand" data-testid="pairing-code">
          {state.pairingCode}
        </p>
        <p className="text-xs text-slate-500">L'écran s'affichera ici dès l'autorisation.</p>
      </Message>
    );
  } else if (state.status !== 'active' || !state.qr) {
    body = (
      <Message icon={Smartphone} title="Appareil non autorisé">
        <p className="max-w-sm text-sm text-slate-600">
          Le QR ne s'affiche que sur les appareils désignés par la direction, afin qu'il ne puisse pas être montré hors de
          l'établissement.
        </p>
        {!hideRequestButton && (
          <Button onClick={request} disabled={pairing.isPending}>
            {pairing.isPending ? 'Envoi…' : "Demander l'autorisation pour cet appareil"}
          </Button>
        )}
      </Message>
    );
  } else {
    body = (
      <div className="flex flex-col items-center gap-3 py-2 text-center">
        <h3 className="text-base font-semibold text-slate-900">QR code de présence</h3>
        <p className="max-w-sm text-sm text-slate-600">
          Affichez cet écran à l'accueil. Les enseignants le scannent pour démarrer leur cours. Le code se renouvelle
          automatiquement.
        </p>
        <div className="rounded-2xl bg-white p-3 shadow-sm ring-1 ring-slate-200">
          <QrCodeImage value={state.qr.payload} label="QR code de présence" />
        </div>
        <p className="text-xs text-slate-500">Se renouvelle toutes les {state.qr.timeStepSeconds}s</p>
        {state.deviceLabel && <p className="text-xs text-slate-600">Appareil autorisé : {state.deviceLabel}</p>}
      </div>
    );
  }

  return (
    <Card data-testid="qr-display-card">
      <CardContent className="p-5">{body}</CardContent>
    </Card>
  );
}
