import { useQuery, useQueryClient } from '@tanstack/react-query';
import { CheckCircle2, Users, XCircle, CalendarClock } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { StatCard } from '@/shared/StatCard';
import { Badge, Card } from '@/shared/ui';
import { ALL, DataTable, FilterBar, FilterSelect, Pager, Paged, RefreshButton, SearchField, SegmentedFilter, filterParam, useUrlListState, type Column } from '@/shared/list';
import { formatNumber } from '@/shared/format';
import { summerClassroomsQuery, summerKeys, summerPeriodQuery, summerRegistrationsQuery } from './summer.queries';
import { parentText, progressText } from './summerRules';
import type { SummerCourseRegistration } from './summer.types';

function StatusBadge({ status }: { status: string }) {
  if (status === 'active') return <Badge variant="success">Active</Badge>;
  if (status === 'cancelled') return <Badge variant="danger">Annulee</Badge>;
  return <Badge variant="muted">{status}</Badge>;
}

const columns: Column<SummerCourseRegistration>[] = [
  { key: 'student', header: 'Eleve', cell: (r) => <span className="font-medium text-slate-900">{r.student.fullname}</span> },
  { key: 'classroom', header: 'Classe', cell: (r) => r.classroom?.fullName || '-' },
  { key: 'fees', header: 'Frais', align: 'right', cell: (r) => <span className="tabular-nums">{formatNumber(r.fees)}</span> },
  { key: 'paid', header: 'Paye', align: 'right', cell: (r) => <span className="font-medium text-emerald-600 tabular-nums">{formatNumber(r.totalPaid)}</span> },
  {
    key: 'remaining',
    header: 'Reste',
    align: 'right',
    cell: (r) =>
      r.remaining > 0 ? (
        <span className="font-medium text-amber-600 tabular-nums">{formatNumber(r.remaining)}</span>
      ) : (
        <span className="font-medium text-emerald-600">0</span>
      ),
  },
  {
    key: 'progress',
    header: 'Progression',
    cell: (r) => (
      <div className="w-28">
        <div className="h-1.5 overflow-hidden rounded-full bg-slate-100">
          <div className="h-full rounded-full bg-amber-500" style={{ width: `${Math.min(100, Math.max(0, r.progress ?? 0))}%` }} />
        </div>
        <p className="mt-1 text-xs text-slate-500">{progressText(r.progress)}</p>
      </div>
    ),
  },
  {
    key: 'parent',
    header: 'Parent',
    cell: (r) => (
      <div>
        <p>{parentText(r)}</p>
        {r.parentPhone && <p className="text-xs text-slate-500">{r.parentPhone}</p>}
      </div>
    ),
  },
  { key: 'status', header: 'Statut', cell: (r) => <StatusBadge status={r.status} /> },
];

const statusTabs = [
  { value: '', label: 'Toutes' },
  { value: 'active', label: 'Actives' },
  { value: 'cancelled', label: 'Annulees' },
];

/** The summer-course registrations of the school's year, with their balances. */
export function SummerCourseRegistrationsPage() {
  usePageTitle('Inscriptions vacances');
  const qc = useQueryClient();
  const list = useUrlListState({ search: '', classroom: '', status: '' });
  return (
    <DirectionPageFrame
      label="Inscriptions — Cours de vacances"
      icon={CalendarClock}
      tone="amber"
      onSchoolChange={() => {
        list.setFilters({ classroom: '' });
        void qc.invalidateQueries({ queryKey: summerKeys.registrationsAll });
      }}
    >
      {(ctx) => <Registrations ctx={ctx} list={list} />}
    </DirectionPageFrame>
  );
}

function Registrations({ ctx, list }: { ctx: DirectionContext; list: ReturnType<typeof useUrlListState<{ search: string; classroom: string; status: string }>> }) {
  const period = useQuery(summerPeriodQuery(ctx.schoolId, ctx.yearId, true));
  const periodId = period.data?.exists ? period.data.period?.id : undefined;
  const classrooms = useQuery(summerClassroomsQuery(periodId, true));
  const query = useQuery(
    summerRegistrationsQuery(ctx.schoolId, {
      yearId: ctx.yearId,
      classroomId: filterParam(list.filters.classroom),
      status: list.filters.status || undefined,
      search: list.filters.search || undefined,
      page: list.page,
      limit: 20,
    }),
  );
  const counts = query.data?.statusCounts;
  const options = classrooms.data ?? [];
  return (
    <div className="space-y-6">
      <section className="grid gap-4 md:grid-cols-3" aria-label="Compteurs">
        <StatCard title="Total" value={counts?.total ?? 0} icon={Users} color="amber" />
        <StatCard title="Actives" value={counts?.active ?? 0} icon={CheckCircle2} color="green" />
        <StatCard title="Annulees" value={counts?.cancelled ?? 0} icon={XCircle} color="red" />
      </section>
      <Card className="p-5">
        <FilterBar>
          <SearchField value={list.filters.search} onChange={(search) => list.setFilters({ search })} placeholder="Rechercher un eleve..." className="max-w-xs" />
          {options.length > 0 && (
            <FilterSelect
              label="Classe"
              placeholder="Classe"
              value={list.filters.classroom}
              onChange={(classroom) => list.setFilters({ classroom })}
              options={[{ value: ALL, label: 'Toutes les classes' }, ...options.map((e) => ({ value: e.id, label: e.classroom.fullName }))]}
            />
          )}
          <SegmentedFilter label="Statut" value={list.filters.status} onChange={(status) => list.setFilters({ status })} options={statusTabs} />
          <RefreshButton onClick={() => void query.refetch()} busy={query.isFetching} />
        </FilterBar>
        <DataTable
          columns={columns}
          rows={query.isError ? [] : Paged.items(query.data)}
          rowKey={(r) => r.id}
          loading={query.isLoading}
          placeholderRows={5}
          emptyTitle="Aucune inscription trouvee."
          caption="Inscriptions aux cours de vacances"
        />
        <Pager page={list.page} totalPages={Paged.totalPages(query.data)} onPageChange={list.setPage} previousLabel="Precedent" />
      </Card>
    </div>
  );
}
