import { useQuery } from '@tanstack/react-query';
import { Card, CardContent, Badge, Button } from '@/shared/ui';
import { DataTable, Pager, Paged, SegmentedFilter, useUrlListState, type Column } from '@/shared/list';
import { schoolRequestsQuery } from './requests.queries';
import { directionStatusLabel, formatRequestDate, hhmm, KIND_TEXTS, requestCountLabel, shortComment, statusTabs, statusVariant } from './requestRules';
import type { Decision } from './DecisionDialog';
import type { ExtraSessionRequest, RequestKind, RequestStatus, SessionCancellationRequest, TeacherRequest } from './requests.types';

const dateOf = (r: TeacherRequest) => ('proposedDate' in r ? r.proposedDate : (r as SessionCancellationRequest).sessionDate);

function columns(kind: RequestKind, onDecide: (d: Decision) => void): Column<TeacherRequest>[] {
  const texts = KIND_TEXTS[kind];
  const all: Array<Column<TeacherRequest> | false> = [
    { key: 'date', header: 'Date', cell: (r) => <span className="whitespace-nowrap">{formatRequestDate(dateOf(r))}</span> },
    {
      key: 'time',
      header: 'Horaire',
      cell: (r) => <span className="whitespace-nowrap">{r.startTime && r.endTime ? `${hhmm(r.startTime)} - ${hhmm(r.endTime)}` : '-'}</span>,
    },
    kind === 'extra' && { key: 'type', header: 'Type', cell: (r) => <Badge variant="info">{(r as ExtraSessionRequest).typeLabel}</Badge> },
    { key: 'course', header: 'Matière', cell: (r) => r.course?.name ?? '-' },
    { key: 'classroom', header: 'Classe', cell: (r) => r.classroom?.name ?? '-' },
    { key: 'teacher', header: 'Enseignant', cell: (r) => (r.teacher ? `${r.teacher.firstname} ${r.teacher.lastname}` : '-') },
    { key: 'reason', header: 'Motif', cell: (r) => <span title={r.reason} className="line-clamp-2 max-w-60">{r.reason}</span> },
    { key: 'status', header: 'Statut', cell: (r) => <Badge variant={statusVariant(r.status)}>{directionStatusLabel(kind, r.status)}</Badge> },
    {
      key: 'actions',
      header: 'Actions',
      cell: (r) =>
        r.status === 'pending' ? (
          <div className="flex gap-2">
            <Button size="sm" onClick={() => onDecide({ request: r, approve: true })}>
              {texts.approve}
            </Button>
            <Button size="sm" variant="outline" onClick={() => onDecide({ request: r, approve: false })}>
              Rejeter
            </Button>
          </div>
        ) : r.adminComment ? (
          <span title={r.adminComment} className="text-xs text-slate-500">
            {shortComment(r.adminComment)}
          </span>
        ) : null,
    },
  ];
  return all.filter((c): c is Column<TeacherRequest> => !!c);
}

/** The school's requests of one kind: status tabs, the table, paging by 20. */
export function RequestsTable({ kind, schoolId, yearId, onDecide }: { kind: RequestKind; schoolId: string; yearId?: string; onDecide: (d: Decision) => void }) {
  const list = useUrlListState({ status: '' });
  const status = (list.filters.status || undefined) as RequestStatus | undefined;
  const query = useQuery(schoolRequestsQuery(kind, schoolId, { yearId, status, page: list.page }));
  const total = Paged.totalItems(query.data);
  return (
    <Card>
      <CardContent className="space-y-4 pt-6">
        <div className="flex flex-wrap items-center justify-between gap-3">
          <SegmentedFilter label="Statut" value={list.filters.status} onChange={(value) => list.setFilters({ status: value })} options={statusTabs(kind)} />
          <span className="text-sm text-slate-500">{requestCountLabel(total)}</span>
        </div>
        <DataTable
          columns={columns(kind, onDecide)}
          rows={query.data?.items}
          rowKey={(r) => r.id}
          loading={query.isLoading}
          placeholderRows={5}
          busy={query.isFetching && !query.isLoading}
          error={query.isError ? 'Impossible de charger les demandes.' : undefined}
          emptyTitle="Aucune demande"
          emptyDescription={KIND_TEXTS[kind].empty}
        />
        <Pager page={list.page} totalPages={Paged.totalPages(query.data)} onPageChange={list.setPage} />
      </CardContent>
    </Card>
  );
}
