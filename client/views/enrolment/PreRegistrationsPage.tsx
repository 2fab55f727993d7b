import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Check, ClipboardPen, Eye, X } from 'lucide-react';
import { DirectionPageFrame, directorDashboardKeys } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatDate } from '@/shared/format';
import { ReviewStatCards, ReviewStatusButtons, type ReviewStatusOption } from '@/shared/ReviewStatus';
import { DataTable, Pager, RefreshButton, SearchField, useLocalListState, type Column } from '@/shared/list';
import { Button, Card, CardContent } from '@/shared/ui';
import { preRegistrationKeys, preRegistrationsQuery } from './pre-registrations.queries';
import type { PreRegistration } from './pre-registrations.service';
import { PreRegistrationStatusBadge } from './PreRegistrationStatusBadge';
import { PreRegistrationDetail } from './PreRegistrationDetail';
import { ApprovePreRegistrationDialog, RejectPreRegistrationDialog } from './PreRegistrationDecisionDialogs';

const FILTERS = [
  { value: 'all', label: 'Toutes' },
  { value: 'pending', label: 'En attente' },
  { value: 'approved', label: 'Approuvees' },
  { value: 'rejected', label: 'Rejetees' },
] as const satisfies readonly ReviewStatusOption[];

/** The status counters count the rows of the displayed page only. */
export function pageCounters(items: PreRegistration[] | undefined) {
  const rows = items ?? [];
  return {
    pending: rows.filter((p) => p.status === 'pending').length,
    approved: rows.filter((p) => p.status === 'approved').length,
    rejected: rows.filter((p) => p.status === 'rejected').length,
  };
}

/** Registration requests filed by parents online: list, detail in place, and the direction's decisions. */
export function PreRegistrationsPage() {
  usePageTitle('Preinscriptions');
  const queryClient = useQueryClient();
  const [openId, setOpenId] = useState<string | null>(null);
  return (
    <DirectionPageFrame
      label="Preinscriptions"
      icon={ClipboardPen}
      onSchoolChange={(schoolId) => {
        setOpenId(null);
        void queryClient.invalidateQueries({ queryKey: directorDashboardKeys.all });
        void queryClient.invalidateQueries({ queryKey: preRegistrationKeys.all(schoolId) });
      }}
    >
      {({ schoolId, yearId }) =>
        openId ? (
          <PreRegistrationDetail
            schoolId={schoolId}
            yearId={yearId}
            preRegistrationId={openId}
            onBack={() => {
              setOpenId(null);
              void queryClient.invalidateQueries({ queryKey: preRegistrationKeys.all(schoolId) });
            }}
          />
        ) : (
          <PreRegistrationList schoolId={schoolId} yearId={yearId} onOpen={setOpenId} />
        )
      }
    </DirectionPageFrame>
  );
}

function PreRegistrationList({ schoolId, yearId, onOpen }: { schoolId: string; yearId: string | undefined; onOpen: (id: string) => void }) {
  const state = useLocalListState({ status: 'all', search: '' });
  const { status, search } = state.filters;
  const list = useQuery(preRegistrationsQuery(schoolId, { yearId, status: status === 'all' ? undefined : status, search: search || undefined, page: state.page }));
  const [decision, setDecision] = useState<{ kind: 'approve' | 'reject'; request: PreRegistration } | null>(null);
  const counters = pageCounters(list.data?.items);
  const view = list.data?.view;

  const columns: Column<PreRegistration>[] = [
    { key: 'reference', header: 'Reference', cell: (p) => <span className="font-mono text-xs font-semibold whitespace-nowrap text-slate-700">{p.reference}</span> },
    {
      key: 'student',
      header: 'Eleve',
      cell: (p) => (
        <div>
          <p className="font-medium text-slate-900">
            {p.lastname} {p.firstname}
          </p>
          <p className="text-xs text-slate-500">{p.phone || '-'}</p>
        </div>
      ),
    },
    {
      key: 'parent',
      header: 'Parent',
      cell: (p) => (
        <div>
          <p className="text-slate-900">
            {p.parentLastname} {p.parentFirstname}
          </p>
          <p className="text-xs text-slate-500">{p.parentPhone}</p>
        </div>
      ),
    },
    { key: 'class', header: 'Classe', cell: (p) => p.requestedClassLabel },
    { key: 'date', header: 'Date', cell: (p) => formatDate(p.createdAt) },
    { key: 'status', header: 'Statut', cell: (p) => <PreRegistrationStatusBadge status={p.status} /> },
    {
      key: 'actions',
      header: 'Actions',
      align: 'right',
      cell: (p) => (
        <div className="flex justify-end gap-1">
          <Button variant="ghost" size="icon-sm" title="Voir les details" aria-label="Voir les details" onClick={() => onOpen(p.id)}>
            <Eye aria-hidden className="size-4" />
          </Button>
          {p.status === 'pending' && (
            <>
              <Button variant="ghost" size="icon-sm" title="Approuver" aria-label="Approuver" className="text-emerald-600" onClick={() => setDecision({ kind: 'approve', request: p })}>
                <Check aria-hidden className="size-4" />
              </Button>
              <Button variant="ghost" size="icon-sm" title="Rejeter" aria-label="Rejeter" className="text-red-600" onClick={() => setDecision({ kind: 'reject', request: p })}>
                <X aria-hidden className="size-4" />
              </Button>
            </>
          )}
        </div>
      ),
    },
  ];

  return (
    <div className="space-y-6">
      <ReviewStatCards options={FILTERS} counts={{ all: view?.totalItems ?? 0, ...counters }} />
      <Card>
        <CardContent className="space-y-4 pt-6">
          <div className="flex flex-wrap items-center gap-3">
            <ReviewStatusButtons options={FILTERS} value={status} onChange={(v) => state.setFilters({ status: v })} />
            <SearchField value={search} onChange={(v) => state.setFilters({ search: v })} placeholder="Rechercher..." />
            <RefreshButton onClick={() => void list.refetch()} busy={list.isFetching} />
          </div>
          <DataTable
            columns={columns}
            rows={list.data?.items}
            rowKey={(p) => p.id}
            loading={list.isLoading}
            busy={list.isFetching && !list.isLoading}
            error={list.isError ? 'Impossible de charger les preinscriptions.' : undefined}
            emptyTitle="Aucune preinscription"
            emptyDescription="Les preinscriptions soumises apparaitront ici."
          />
          <Pager
            page={state.page}
            totalPages={view?.totalPages ?? 1}
            totalItems={view?.totalItems ?? 0}
            itemsLabel="resultats"
            separator="sur"
            previousLabel="Precedent"
            nextLabel="Suivant"
            onPageChange={state.setPage}
          />
        </CardContent>
      </Card>
      <ApprovePreRegistrationDialog schoolId={schoolId} yearId={yearId} request={decision?.kind === 'approve' ? decision.request : null} onClose={() => setDecision(null)} />
      <RejectPreRegistrationDialog schoolId={schoolId} request={decision?.kind === 'reject' ? decision.request : null} onClose={() => setDecision(null)} />
    </div>
  );
}
