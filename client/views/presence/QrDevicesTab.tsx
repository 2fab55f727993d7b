import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { toast } from '@/shared/toast';
import { formatDateTime } from '@/shared/format';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, LoadingBlock } from '@/shared/ui';
import { qrDisplaysQuery, useApproveQrDisplay, useRevokeQrDisplay } from './presence.queries';
import type { ActiveDevice, DeviceUser, PendingDevice, RevokedDevice } from './presence.types';

const accountName = (user: DeviceUser | null) => user?.name || 'Compte inconnu';

function PendingRow({ device, schoolId }: { device: PendingDevice; schoolId: string }) {
  const [label, setLabel] = useState('');
  const approve = useApproveQrDisplay(schoolId);
  const revoke = useRevokeQrDisplay(schoolId);
  const busy = approve.isPending || revoke.isPending;
  return (
    <li className="space-y-3 rounded-lg border border-slate-200 p-4" data-testid="pending-device">
      <div className="flex flex-wrap items-center gap-3">
        <span className="font-mono text-2xl font-bold tracking-[0.3em] text-brand">{device.pairingCode}</span>
        {device.requestExpired && <Badge variant="warning">Demande périmée</Badge>}
      </div>
      <div className="text-sm text-slate-600">
        <p className="font-medium text-slate-900">{accountName(device.user)}</p>
        <p className="truncate">{device.requestedUserAgent || 'Navigateur inconnu'}</p>
        <p>
          Demandé le {formatDateTime(device.requestedAt)}
          {device.requestedIp ? ` · ${device.requestedIp}` : ''}
        </p>
      </div>
      <div className="flex flex-wrap gap-2">
        <Input
          aria-label="Nom de l'appareil"
          placeholder="Nom de l'appareil (ex. Tablette accueil)"
          className="w-72"
          value={label}
          onChange={(e) => setLabel(e.target.value)}
        />
        <Button
          disabled={busy}
          onClick={() =>
            approve.mutate(
              { id: device.id, label },
              {
                onSuccess: () => {
                  setLabel('');
                  toast.success('Appareil autorisé');
                },
                onError: (error) => toast.error('Autorisation impossible', { description: error.message }),
              },
            )
          }
        >
          Autoriser
        </Button>
        <Button
          variant="outline"
          disabled={busy}
          onClick={() =>
            revoke.mutate(
              { id: device.id },
              {
                onSuccess: () => toast.success('Habilitation retirée'),
                onError: (error) => toast.error('Retrait impossible', { description: error.message }),
              },
            )
          }
        >
          Refuser
        </Button>
      </div>
    </li>
  );
}

function ActiveRow({ device, schoolId }: { device: ActiveDevice; schoolId: string }) {
  const revoke = useRevokeQrDisplay(schoolId);
  return (
    <li className="flex flex-wrap items-start justify-between gap-3 rounded-lg border border-slate-200 p-4" data-testid="active-device">
      <div className="space-y-1 text-sm text-slate-600">
        <p className="flex flex-wrap items-center gap-2 font-medium text-slate-900">
          {device.displayName}
          {device.displaying && <Badge variant="success">Affiche en ce moment</Badge>}
        </p>
        <p>{accountName(device.user)}</p>
        <p>
          Autorisé le {formatDateTime(device.approvedAt)}
          {device.approvedBy ? ` par ${device.approvedBy}` : ''}
        </p>
        <p>
          Dernier affichage : {formatDateTime(device.lastSeenAt)}
          {device.lastSeenIp ? ` · ${device.lastSeenIp}` : ''}
        </p>
      </div>
      <Button
        variant="outline"
        disabled={revoke.isPending}
        onClick={() =>
          revoke.mutate(
            { id: device.id },
            {
              onSuccess: () => toast.success('Habilitation retirée'),
              onError: (error) => toast.error('Retrait impossible', { description: error.message }),
            },
          )
        }
      >
        Retirer
      </Button>
    </li>
  );
}

function RevokedRow({ device }: { device: RevokedDevice }) {
  return (
    <li className="text-sm text-slate-600">
      <span className="font-medium text-slate-900">{device.displayName}</span> — {accountName(device.user)} · retiré le{' '}
      {formatDateTime(device.revokedAt)}
      {device.revokedBy ? ` par ${device.revokedBy}` : ''}
    </li>
  );
}

/** The screens of the school: requests to approve, authorised screens, withdrawals. */
export function QrDevicesTab({ schoolId }: { schoolId: string }) {
  const { data, isLoading } = useQuery(qrDisplaysQuery(schoolId));
  if (isLoading && !data) return <LoadingBlock />;
  const pending = data?.pending ?? [];
  const active = data?.active ?? [];
  const revoked = data?.revoked ?? [];
  return (
    <div className="space-y-6">
      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            Demandes en attente
            {pending.length > 0 && <Badge variant="warning">{pending.length}</Badge>}
          </CardTitle>
          <CardDescription>
            Un appareil a demandé à afficher le QR. Vérifiez que le code correspond à celui lu sur l'écran, nommez l'appareil,
            puis autorisez.
          </CardDescription>
        </CardHeader>
        <CardContent>
          {pending.length === 0 ? (
            <p className="text-sm text-slate-500">Aucune demande en attente.</p>
          ) : (
            <ul className="space-y-3">
              {pending.map((d) => (
                <PendingRow key={d.id} device={d} schoolId={schoolId} />
              ))}
            </ul>
          )}
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Appareils autorisés</CardTitle>
          <CardDescription>
            Seuls ces appareils peuvent afficher le QR, et seulement sous le compte indiqué. Retirer une habilitation invalide
            immédiatement le code affiché par cet écran.
          </CardDescription>
        </CardHeader>
        <CardContent>
          {active.length === 0 ? (
            <p className="text-sm text-slate-500">Aucun appareil autorisé : le QR ne s'affiche donc nulle part.</p>
          ) : (
            <ul className="space-y-3">
              {active.map((d) => (
                <ActiveRow key={d.id} device={d} schoolId={schoolId} />
              ))}
            </ul>
          )}
        </CardContent>
      </Card>

      {revoked.length > 0 && (
        <Card>
          <CardHeader>
            <CardTitle>Habilitations retirées</CardTitle>
            <CardDescription>Journal des derniers retraits : qui a été retiré, par qui.</CardDescription>
          </CardHeader>
          <CardContent>
            <ul className="space-y-2">
              {revoked.map((d) => (
                <RevokedRow key={d.id} device={d} />
              ))}
            </ul>
          </CardContent>
        </Card>
      )}
    </div>
  );
}
