import { useQuery } from '@tanstack/react-query';
import { Eye } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/shared/ui';
import { ReviewStatCards, ReviewStatusButtons, type ReviewStatusOption } from '@/shared/ReviewStatus';
import { DataTable, DateCell, Pager, SearchField, useLocalListState, type Column } from '@/shared/list';
import { teacherApplicationsQuery } from './teacher-applications.queries';
import { ApplicationStatusBadge } from './ApplicationStatusBadge';
import type { TeacherApplication } from './teacher.types';

const FILTERS = [
  { value: 'all', label: 'Toutes' },
  { value: 'pending', label: 'En attente' },
  { value: 'approved', label: 'Approuvées' },
  { value: 'rejected', label: 'Rejetées' },
] as const satisfies readonly ReviewStatusOption[];

/** Counters of the list: Total is the sum of the three statuses (0 when the answer has none). */
export function applicationCounters(counts: { pending?: number; approved?: number; rejected?: number } | null | undefined) {
  const pending = counts?.pending ?? 0;
  const approved = counts?.approved ?? 0;
  const rejected = counts?.rejected ?? 0;
  return { all: pending + approved + rejected, pending, approved, rejected };
}

interface Props {
  schoolId: string;
  yearId: string | undefined;
  onOpen: (applicationId: string) => void;
}

export function ApplicationsList({ schoolId, yearId, onOpen }: Props) {
  const state = useLocalListState({ status: 'all', search: '' });
  const { status, search } = state.filters;
  const list = useQuery(teacherApplicationsQuery(schoolId, { yearId, status: status === 'all' ? undefined : status, search: search || undefined, page: state.page }));
  const counters = applicationCounters(list.data?.counts);
  const view = list.data?.view;

  const columns: Column<TeacherApplication>[] = [
    { key: 'reference', header: 'Référence', cell: (a) => <span className="font-mono text-xs font-semibold whitespace-nowrap text-slate-700">{a.reference}</span> },
    { key: 'name', header: 'Candidat', cell: (a) => <span className="font-medium text-slate-900">{a.fullname}</span> },
    { key: 'email', header: 'Email', cell: (a) => a.email },
    { key: 'level', header: 'Niveau', cell: (a) => a.educationLevelLabel },
    { key: 'experience', header: 'Expérience', cell: (a) => `${a.yearsOfExperience} an(s)` },
    { key: 'date', header: 'Date', cell: (a) => <DateCell value={a.createdAt} /> },
    { key: 'status', header: 'Statut', cell: (a) => <ApplicationStatusBadge status={a.status} /> },
    {
      key: 'actions',
      header: 'Actions',
      align: 'right',
      cell: (a) => (
        <Button variant="ghost" size="icon-sm" title="Voir les détails" aria-label="Voir les détails" onClick={() => onOpen(a.id)}>
          <Eye aria-hidden className="size-4" />
        </Button>
      ),
    },
  ];

  return (
    <div className="space-y-6">
      <ReviewStatCards options={FILTERS} counts={counters} />
      <Card>
        <CardHeader>
          <CardTitle>Candidatures enseignants</CardTitle>
          <CardDescription>Année {list.data?.year?.label ?? ''}</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="flex flex-wrap items-center gap-3">
            <SearchField value={search} onChange={(v) => state.setFilters({ search: v })} placeholder="Rechercher par nom, email ou référence..." />
            <ReviewStatusButtons options={FILTERS} value={status} onChange={(v) => state.setFilters({ status: v })} counts={counters} />
          </div>
          <DataTable
            columns={columns}
            rows={list.data?.items}
            rowKey={(a) => a.id}
            loading={list.isLoading}
            busy={list.isFetching && !list.isLoading}
            error={list.isError ? 'Impossible de charger les candidatures.' : undefined}
            emptyTitle="Aucune candidature trouvée"
          />
          <Pager
            page={state.page}
            totalPages={view?.totalPages ?? 1}
            totalItems={view?.totalItems ?? 0}
            itemsLabel="candidatures"
            separator="sur"
            onPageChange={state.setPage}
          />
        </CardContent>
      </Card>
    </div>
  );
}
