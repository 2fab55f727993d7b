import { Badge, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/shared/ui';
import { DataTable, type Column } from '@/shared/list';
import { formatTime } from '@/shared/format';
import { dayMonthYear } from './periodRules';
import type { MonitoredSession } from './monitoring.types';

const STATUS: Record<string, string> = { completed: 'Terminé', cancelled: 'Annulé' };

/** The presence check: nothing when not checked, a neutral badge for a verified QR code, an alarm otherwise. */
function Presence({ s }: { s: MonitoredSession }) {
  return (
    <div className="space-y-1">
      {s.startCheckStatus === 'not_checked' ? '—' : <Badge variant={s.startCheckStatus === 'qr_verified' ? 'muted' : 'danger'}>{s.startCheckLabel}</Badge>}
      {s.startedBy && <p className="text-xs text-slate-500">par {s.startedBy}</p>}
    </div>
  );
}

const columns: Column<MonitoredSession>[] = [
  {
    key: 'date',
    header: 'Date',
    cell: (s) => (
      <div className="whitespace-nowrap">
        <p>{dayMonthYear(s.sessionDate)}</p>
        <p className="text-xs text-slate-500">
          {s.scheduledStartTime}–{s.scheduledEndTime}
        </p>
      </div>
    ),
  },
  { key: 'teacher', header: 'Enseignant', cell: (s) => s.teacher || '—' },
  { key: 'course', header: 'Cours', cell: (s) => s.course || '—' },
  { key: 'classroom', header: 'Classe', cell: (s) => s.classroom || '—' },
  { key: 'times', header: 'Début / Fin', cell: (s) => `${formatTime(s.teacherArrivalTime)} / ${formatTime(s.teacherDepartureTime)}` },
  { key: 'status', header: 'Statut', cell: (s) => STATUS[s.status] ?? 'En cours' },
  { key: 'presence', header: 'Présence', cell: (s) => <Presence s={s} /> },
];

export function SessionsTable({ sessions, loading }: { sessions: MonitoredSession[] | undefined; loading: boolean }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Séances</CardTitle>
        <CardDescription>Séances effectuées sur la période sélectionnée.</CardDescription>
      </CardHeader>
      <CardContent>
        <DataTable columns={columns} rows={sessions} rowKey={(s) => s.id} loading={loading} placeholderRows={5} emptyTitle="Aucune séance sur cette période." />
      </CardContent>
    </Card>
  );
}
