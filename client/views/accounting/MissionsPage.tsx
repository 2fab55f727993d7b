import { useQuery } from '@tanstack/react-query';
import { CircleDollarSign, MapPin, Pencil, Plus, Tags, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useSelectedSchool } from '@/core/context';
import { paymentMethodsQuery } from '@/views/enrolment';
import { formatAccountingDate } from '@/shared/format';
import { ALL, ConfirmDialog, DataTable, FilterSelect, errorText, filterParam, useUrlListState, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, cn } from '@/shared/ui';
import { MissionDialog } from './MissionDialog';
import { AccountingListLayout, AccountingPager, ListCard, MonthStrip, SubmittedSearch, SummaryTiles, TotalBadges, francs, plural } from './shared';
import { missionsQuery, useDeleteMission } from './spending.queries';
import type { Mission } from './spending.types';

const PAGE_SIZE = 20;
const typeOptions = [
  { value: ALL, label: 'Tous les types' },
  { value: 'internal', label: 'Interne' },
  { value: 'external', label: 'Externe' },
];
const tints: Record<string, string> = {
  emerald: 'bg-emerald-100 text-emerald-800',
  rose: 'bg-rose-100 text-rose-800',
  amber: 'bg-amber-100 text-amber-800',
  blue: 'bg-blue-100 text-blue-800',
  violet: 'bg-violet-100 text-violet-800',
};
const tint = (color: string) => tints[color] ?? 'bg-slate-100 text-slate-700';

function columns(onEdit: (m: Mission) => void, onDelete: (m: Mission) => void): Column<Mission>[] {
  return [
    { key: 'date', header: 'Date', cell: (m) => formatAccountingDate(m.date) },
    { key: 'type', header: 'Type', cell: (m) => <span className={cn('rounded-full px-2.5 py-0.5 text-xs font-semibold', tint(m.typeColor))}>{m.typeLabel}</span> },
    {
      key: 'object',
      header: 'Objet / missionnaire',
      cell: (m) => (
        <div className="space-y-0.5">
          <div className="font-medium text-slate-900">{m.object}</div>
          <div className="text-xs text-slate-500">{m.reference}</div>
          <div className="text-sm">{m.missionary.name}</div>
          <div className="text-xs text-slate-500">{m.itinerary ? `${m.location} · ${m.itinerary}` : m.location}</div>
          {m.documents.length > 0 && <div className="text-xs text-slate-500">{plural(m.documents.length, 'pièce')}</div>}
        </div>
      ),
    },
    {
      key: 'link',
      header: 'Rattachement',
      cell: (m) =>
        m.operationAccount || m.treasuryAccount || m.budgetLine ? (
          <div className="space-y-0.5 text-sm">
            {m.operationAccount && <div>{m.operationAccount.label}</div>}
            {m.treasuryAccount && <div className="text-slate-600">{m.treasuryAccount.name}</div>}
            {m.budgetLine && <div className="text-xs text-slate-500">▸ {m.budgetLine.name}</div>}
          </div>
        ) : (
          '-'
        ),
    },
    { key: 'method', header: 'Méthode', cell: (m) => m.methodLabel || '-' },
    { key: 'amount', header: 'Montant', align: 'right', cell: (m) => <span className="font-semibold tabular-nums">{francs(m.amount)}</span> },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (m) => (
        <div className="flex justify-end gap-1">
          <Button size="sm" variant="ghost" aria-label="Modifier" title="Modifier" onClick={() => onEdit(m)}>
            <Pencil aria-hidden />
          </Button>
          <Button size="sm" variant="ghost" aria-label="Supprimer" title="Supprimer" onClick={() => onDelete(m)}>
            <Trash2 aria-hidden className="text-red-600" />
          </Button>
        </div>
      ),
    },
  ];
}

function useMissionListState() {
  return useUrlListState({ type: ALL, method: ALL, search: '' });
}
type ListControls = ReturnType<typeof useMissionListState>;
const filterOf = (list: ListControls) => ({ type: filterParam(list.filters.type), method: filterParam(list.filters.method), search: list.filters.search || undefined, page: list.page, limit: PAGE_SIZE });

function MissionList({ schoolId, list, form, setForm }: { schoolId: string; list: ListControls; form: { open: boolean; mission: Mission | null }; setForm: (f: { open: boolean; mission: Mission | null }) => void }) {
  const query = useQuery(missionsQuery(schoolId, filterOf(list)));
  const methods = useQuery(paymentMethodsQuery(schoolId, undefined)).data ?? [];
  const [removing, setRemoving] = useState<Mission | null>(null);
  const remove = useDeleteMission(schoolId);
  const data = query.data;
  const summary = data?.summary;
  return (
    <>
      <SummaryTiles
        tiles={[
          { title: 'Total décaissé', icon: CircleDollarSign, value: francs(summary?.total) },
          { title: 'Missions', icon: MapPin, value: String(summary?.count ?? 0) },
          { title: 'Par type', icon: Tags, value: <TotalBadges entries={(summary?.byType ?? []).map((t) => ({ key: t.type, label: t.label, total: t.total }))} tint={(type) => (type === 'internal' ? tints.blue : tints.violet)} /> },
        ]}
      />
      <MonthStrip title="Missions par mois" months={summary?.byMonth} countLabel={(n) => plural(n, 'mission')} loading={query.isLoading} />
      <ListCard
        title="Détail des missions"
        dimmed={query.isPlaceholderData}
        filters={
          <>
            <FilterSelect value={list.filters.type} onChange={(type) => list.setFilters({ type })} options={typeOptions} placeholder="Type" />
            <FilterSelect
              value={list.filters.method}
              onChange={(method) => list.setFilters({ method })}
              options={[{ value: ALL, label: 'Toutes les méthodes' }, ...methods.map((m) => ({ value: m.method, label: m.label }))]}
              placeholder="Méthode"
            />
            <SubmittedSearch value={list.filters.search} onSubmit={(search) => list.setFilters({ search })} placeholder="Rechercher (objet, lieu, missionnaire…)" />
          </>
        }
      >
        <DataTable
          columns={columns((mission) => setForm({ open: true, mission }), setRemoving)}
          rows={data?.items}
          rowKey={(m) => m.id}
          loading={query.isLoading}
          placeholderRows={5}
          error={query.isError ? errorText(query.error, 'Chargement impossible') : undefined}
          emptyTitle="Aucune mission pour cette année."
        />
        <AccountingPager view={data?.view} noun="missions" onPageChange={list.setPage} disabled={query.isPlaceholderData} />
      </ListCard>
      <MissionDialog schoolId={schoolId} yearId={data?.year?.id} open={form.open} mission={form.mission} onOpenChange={(open) => setForm({ open, mission: open ? form.mission : null })} />
      <ConfirmDialog
        open={!!removing}
        onOpenChange={(open) => !open && setRemoving(null)}
        title="Supprimer cette mission ?"
        description={removing ? `${removing.object} (${francs(removing.amount)}) sera définitivement supprimée.` : ''}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          if (!removing) return;
          try {
            const answer = await remove.mutateAsync(removing.id);
            if (answer?.message) toast.success(answer.message);
          } catch (failure) {
            toast.error(errorText(failure, 'Suppression impossible'));
            throw failure;
          }
        }}
      />
    </>
  );
}

/** The year's missions: costs, missionary, documents. */
export function MissionsPage() {
  const list = useMissionListState();
  const school = useSelectedSchool(() => list.setPage(1));
  const [form, setForm] = useState<{ open: boolean; mission: Mission | null }>({ open: false, mission: null });
  const year = useQuery({ ...missionsQuery(school.schoolId ?? '', filterOf(list)), enabled: false }).data?.year;
  return (
    <AccountingListLayout
      school={school}
      title="Missions"
      subtitle={`Missions de l'année${year?.label ? ` · ${year.label}` : ''}`}
      backLabel="Retour"
      action={(schoolId) => (
        <Button disabled={!schoolId} onClick={() => setForm({ open: true, mission: null })}>
          <Plus aria-hidden />
          Nouvelle mission
        </Button>
      )}
    >
      {(schoolId) => <MissionList key={schoolId} schoolId={schoolId} list={list} form={form} setForm={setForm} />}
    </AccountingListLayout>
  );
}
