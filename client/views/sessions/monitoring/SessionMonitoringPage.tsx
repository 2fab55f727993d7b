import { usePageTitle } from '@/core/navigation';
import { Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import { useMonitoring } from './useMonitoring';
import { MonitoringFilters } from './MonitoringFilters';
import { DaySlotsCard } from './DaySlotsCard';
import { SessionsTable } from './SessionsTable';

/** The staff follow the sessions of a school over a day, a week or a month, and start one for a teacher. */
export function SessionMonitoringPage() {
  usePageTitle('Suivi des séances');
  const m = useMonitoring();
  if (m.context.isLoading) return <div className="h-64 animate-pulse rounded-xl bg-slate-200/60" aria-busy />;
  if (!m.context.data?.canStartOnBehalf || !m.schoolId) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>Accès non autorisé</CardTitle>
        </CardHeader>
        <CardContent className="text-sm text-slate-600">Vous n&apos;avez pas les droits pour consulter ou démarrer les séances.</CardContent>
      </Card>
    );
  }
  return (
    <div className="space-y-6">
      <MonitoringFilters schools={m.schools} schoolId={m.schoolId} onSchoolChange={m.changeSchool} state={m.filters} onChange={m.changeFilters} />
      {m.filters.mode === 'day' && m.filters.membershipId && (
        <DaySlotsCard schoolId={m.schoolId} membershipId={m.filters.membershipId} day={m.filters.anchor} sessions={m.sessions.data ?? []} />
      )}
      <SessionsTable sessions={m.sessions.data} loading={m.sessions.isLoading} />
    </div>
  );
}
