import { useQuery } from '@tanstack/react-query';
import { formatDate, formatTime } from '@/shared/format';
import { Badge, Card, CardContent, CardDescription, CardHeader, CardTitle, LoadingBlock } from '@/shared/ui';
import { flaggedSessionsQuery } from './presence.queries';
import { checkBadgeVariant } from './presenceRules';
import type { FlaggedSession } from './presence.types';

function CheckCell({ status, label, distance }: { status: string; label: string; distance: number | null }) {
  const variant = checkBadgeVariant(status);
  return (
    <div className="space-y-1">
      {variant ? <Badge variant={variant}>{label}</Badge> : <span>—</span>}
      {distance != null && <p className="text-xs text-slate-500">{distance} m</p>}
    </div>
  );
}

function screenText(s: FlaggedSession): string {
  const screen = s.startQrDisplay ?? s.endQrDisplay;
  if (!screen) return '—';
  return [screen.label, screen.account].filter(Boolean).join(' · ') || '—';
}

/** Sessions whose presence check looked suspicious. */
export function FlaggedSessionsTab({ schoolId }: { schoolId: string }) {
  const { data: sessions, isLoading } = useQuery(flaggedSessionsQuery(schoolId));
  return (
    <Card>
      <CardHeader>
        <CardTitle>Séances signalées</CardTitle>
        <CardDescription>
          Séances dont le contrôle de présence a été jugé suspect : hors zone, position indisponible, hors-ligne non vérifiable —
          ou QR valide scanné loin de l'établissement.
        </CardDescription>
      </CardHeader>
      <CardContent>
        {isLoading && !sessions ? (
          <LoadingBlock />
        ) : !sessions || sessions.length === 0 ? (
          <p className="text-sm text-slate-500">Aucune séance signalée. 🎉</p>
        ) : (
          <div className="overflow-x-auto">
            <table className="w-full text-left text-sm">
              <thead className="text-xs text-slate-500 uppercase">
                <tr>
                  <th className="py-2 pr-4">Date</th>
                  <th className="py-2 pr-4">Enseignant</th>
                  <th className="py-2 pr-4">Cours</th>
                  <th className="py-2 pr-4">Classe</th>
                  <th className="py-2 pr-4">Démarrage</th>
                  <th className="py-2 pr-4">Clôture</th>
                  <th className="py-2">Écran scanné</th>
                </tr>
              </thead>
              <tbody className="divide-y divide-slate-100">
                {sessions.map((s) => (
                  <tr key={s.id}>
                    <td className="py-2 pr-4">
                      <p>{formatDate(s.sessionDate)}</p>
                      {s.scheduledStartTime && <p className="text-xs text-slate-500">{formatTime(s.scheduledStartTime)}</p>}
                    </td>
                    <td className="py-2 pr-4">{s.teacher || '—'}</td>
                    <td className="py-2 pr-4">{s.course || '—'}</td>
                    <td className="py-2 pr-4">{s.classroom || '—'}</td>
                    <td className="py-2 pr-4">
                      <CheckCell status={s.startCheckStatus} label={s.startCheckLabel} distance={s.startDistanceMeters} />
                    </td>
                    <td className="py-2 pr-4">
                      <CheckCell status={s.endCheckStatus} label={s.endCheckLabel} distance={s.endDistanceMeters} />
                    </td>
                    <td className="py-2">{screenText(s)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </CardContent>
    </Card>
  );
}
