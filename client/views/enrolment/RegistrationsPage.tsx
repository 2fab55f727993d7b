import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Link } from 'react-router';
import { ArrowLeftRight, CalendarClock, ClipboardList, Eye, FileDown, UserCheck, UserPlus, UserX, Users } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { StatCard } from '@/shared/StatCard';
import { Badge, Button, Card, Tooltip, buttonClass } from '@/shared/ui';
import { DataTable, FilterBar, Pager, Paged, RefreshButton, SearchField, SegmentedFilter, useUrlListState, type Column } from '@/shared/list';
import { formatNumber } from '@/shared/format';
import { enrolmentKeys, registrationsQuery } from './enrolment.queries';
import { progressListText, remainingText } from './displayRules';
import { NewRegistrationDialog } from './NewRegistrationDialog';
import { PaymentReportDialog } from './PaymentReportDialog';
import { RegistrationStatusBadge } from './RegistrationStatusBadge';
import type { Registration } from './types';

const statusTabs = [
  { value: '', label: 'Toutes' },
  { value: 'active', label: 'Actives' },
  { value: 'cancelled', label: 'Annulees' },
  { value: 'transferred', label: 'Transferees' },
];

const columns: Column<Registration>[] = [
  {
    key: 'student',
    header: 'Eleve',
    cell: (r) => (
      <span className="flex items-center gap-2">
        <span className="font-medium text-slate-900">{r.student.fullname}</span>
        {r.hasCustomSchedule && (
          <Tooltip content="Échéancier personnalisé (moratoire)">
            <Badge variant="warning" className="gap-1">
              <CalendarClock aria-hidden className="size-3.5" />
              Moratoire
            </Badge>
          </Tooltip>
        )}
      </span>
    ),
  },
  { key: 'classroom', header: 'Classe', cell: (r) => r.classroom.fullName },
  { key: 'fees', header: 'Frais', align: 'right', cell: (r) => <span className="tabular-nums">{formatNumber(r.fees)}</span> },
  { key: 'paid', header: 'Paye', align: 'right', cell: (r) => <span className="font-medium text-emerald-600 tabular-nums">{formatNumber(r.totalPaid)}</span> },
  {
    key: 'remaining',
    header: 'Reste',
    align: 'right',
    cell: (r) => {
      const { text, owes } = remainingText(r.remaining);
      return <span className={owes ? 'font-medium text-amber-600 tabular-nums' : 'font-medium text-emerald-600'}>{text}</span>;
    },
  },
  {
    key: 'progress',
    header: 'Progression',
    cell: (r) => (
      <div className="w-28">
        <div className="h-1.5 overflow-hidden rounded-full bg-slate-100">
          <div className="h-full rounded-full bg-brand" style={{ width: `${Math.min(100, Math.max(0, r.progress ?? 0))}%` }} />
        </div>
        <p className="mt-1 text-xs text-slate-500">{progressListText(r.progress)}</p>
      </div>
    ),
  },
  { key: 'status', header: 'Statut', cell: (r) => <RegistrationStatusBadge status={r.status} /> },
  {
    key: 'actions',
    header: 'Actions',
    align: 'right',
    cell: (r) => (
      <Link to={`/inscriptions/${r.id}`} title="Voir le detail" aria-label="Voir le detail" className={buttonClass('ghost', 'icon-sm')}>
        <Eye aria-hidden className="size-4" />
      </Link>
    ),
  },
];

export function RegistrationsPage() {
  usePageTitle('Inscriptions');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Inscriptions"
      icon={ClipboardList}
      deniedTitle="Acces refuse"
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: enrolmentKeys.registrations })}
    >
      {(ctx) => <RegistrationList ctx={ctx} />}
    </DirectionPageFrame>
  );
}

function RegistrationList({ ctx }: { ctx: DirectionContext }) {
  const list = useUrlListState({ search: '', status: '' });
  const query = useQuery(registrationsQuery(ctx.schoolId, ctx.yearId, { ...list.filters, page: list.page }));
  const [creating, setCreating] = useState(false);
  const [exporting, setExporting] = useState(false);
  const counts = query.data?.statusCounts ?? {};

  return (
    <div className="space-y-6">
      <section className="grid gap-4 md:grid-cols-2 xl:grid-cols-4" aria-label="Compteurs">
        <StatCard title="Total" value={counts.total ?? 0} icon={Users} color="indigo" />
        <StatCard title="Actives" value={counts.active ?? 0} icon={UserCheck} color="green" />
        <StatCard title="Annulees" value={counts.cancelled ?? 0} icon={UserX} color="red" />
        <StatCard title="Transferees" value={counts.transferred ?? 0} icon={ArrowLeftRight} color="blue" />
      </section>
      <Card className="p-5">
        <FilterBar
          actions={
            <>
              <RefreshButton onClick={() => void query.refetch()} busy={query.isFetching} />
              <Button variant="outline" disabled={!ctx.schoolId} onClick={() => setExporting(true)}>
                <FileDown aria-hidden className="size-4" />
                Exporter
              </Button>
              <Button variant="secondary" disabled={!ctx.schoolId} onClick={() => setCreating(true)}>
                <UserPlus aria-hidden className="size-4" />
                Nouvelle inscription
              </Button>
            </>
          }
        >
          <SearchField value={list.filters.search} onChange={(search) => list.setFilters({ search })} placeholder="Rechercher un eleve..." className="max-w-sm" />
          <SegmentedFilter label="Statut" value={list.filters.status} onChange={(status) => list.setFilters({ status })} options={statusTabs} />
        </FilterBar>
        <DataTable
          columns={columns}
          rows={query.isError ? [] : query.data?.items}
          rowKey={(r) => r.id}
          loading={query.isLoading || (!query.data && !query.isError)}
          placeholderRows={5}
          emptyTitle="Aucune inscription trouvee."
          caption="Inscriptions"
        />
        <Pager page={list.page} totalPages={Paged.totalPages(query.data)} onPageChange={list.setPage} previousLabel="Precedent" nextLabel="Suivant" />
      </Card>
      <NewRegistrationDialog open={creating} onOpenChange={setCreating} schoolId={ctx.schoolId} yearId={ctx.yearId} />
      <PaymentReportDialog open={exporting} onOpenChange={setExporting} schoolId={ctx.schoolId} yearId={ctx.yearId} />
    </div>
  );
}
