import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { BookOpen, CheckCircle2, Clock, XCircle, ChevronLeft, ChevronRight } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { Alert, Button } from '@/shared/ui';
import { SegmentedFilter } from '@/shared/list';
import { StatCard } from '@/shared/StatCard';
import { schoolToday } from '@/shared/format';
import { useTeacherWeek } from '../requests/useTeacherWeek';
import { completedSessionsQuery } from './monitoring.queries';
import { groupByDate, historyLabel, movePeriod, periodRange, shortDayLabel } from './periodRules';
import { HistorySessionCard } from './HistorySessionCard';

const MODES = [
  { value: 'week', label: 'Semaine' },
  { value: 'month', label: 'Mois' },
];

/** The teacher's own completed sessions per week or month, with attendance totals. */
export function TeacherSessionHistoryPage() {
  usePageTitle('Historique des séances');
  const { membershipId } = useTeacherWeek();
  const [mode, setMode] = useState<'week' | 'month'>('week');
  const [anchor, setAnchor] = useState(schoolToday);
  const { from, to } = periodRange(mode, anchor);
  const history = useQuery(completedSessionsQuery(membershipId, from, to));
  const stats = history.data?.statistics;
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center gap-3">
        <SegmentedFilter
          label="Période"
          value={mode}
          onChange={(next) => {
            setMode(next as 'week' | 'month');
            setAnchor(schoolToday());
          }}
          options={MODES}
        />
        <Button variant="outline" size="icon" aria-label="Période précédente" onClick={() => setAnchor(movePeriod(mode, anchor, -1))}>
          <ChevronLeft aria-hidden className="size-4" />
        </Button>
        <span className="min-w-40 text-center text-sm font-medium">{historyLabel(mode, anchor)}</span>
        <Button variant="outline" size="icon" aria-label="Période suivante" onClick={() => setAnchor(movePeriod(mode, anchor, 1))}>
          <ChevronRight aria-hidden className="size-4" />
        </Button>
      </div>
      {history.isLoading && membershipId ? (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4" aria-busy>
          {[0, 1, 2, 3].map((i) => (
            <div key={i} className="h-28 animate-pulse rounded-xl bg-slate-200/60" />
          ))}
        </div>
      ) : history.isError ? (
        <Alert variant="error" title="Erreur">
          Impossible de charger l&apos;historique.
        </Alert>
      ) : (
        <>
          {stats && (
            <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
              <StatCard title="Séances" value={stats.sessionCount} icon={BookOpen} color="blue" />
              <StatCard title="Heures" value={String(stats.totalHours).replace(".", ",")} icon={Clock} color="violet" />
              <StatCard title="Présences" value={stats.totalPresent + stats.totalLate} icon={CheckCircle2} color="green" />
              <StatCard title="Absences" value={stats.totalAbsent} icon={XCircle} color="red" />
            </div>
          )}
          {history.data && history.data.items.length === 0 && <p className="py-8 text-center text-slate-500">Aucune séance pour cette période.</p>}
          {groupByDate(history.data?.items ?? []).map((group) => (
            <section key={group.date} className="space-y-2">
              <h2 className="text-sm font-semibold text-slate-500">{shortDayLabel(group.date)}</h2>
              {group.items.map((s) => (
                <HistorySessionCard key={s.id} session={s} />
              ))}
            </section>
          ))}
        </>
      )}
    </div>
  );
}
