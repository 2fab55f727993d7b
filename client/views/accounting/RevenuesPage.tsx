import { useQuery } from '@tanstack/react-query';
import { Coins, Hash, Layers, Pencil, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useSelectedSchool } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatAccountingDate } from '@/shared/format';
import { ALL, ConfirmDialog, DataTable, FilterSelect, errorText, filterParam, useUrlListState, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button } from '@/shared/ui';
import { methodsQuery, revenuesQuery, useDeleteRecette } from './books.queries';
import { recetteReceiptPath } from './books.service';
import type { RevenueItem } from './books.types';
import { RevenueDialog } from './RevenueDialog';
import { LinksCell } from './LinksCell';
import {
  AccountingListLayout,
  AccountingPager,
  ListCard,
  MonthStrip,
  ReceiptAction,
  SubmittedSearch,
  SummaryTiles,
  TotalBadges,
  francs,
  plural,
} from './shared';

const SOURCES = [
  { value: ALL, label: 'Toutes sources' },
  { value: 'tuition', label: 'Scolarités' },
  { value: 'manual', label: 'Recettes diverses' },
  { value: 'summer', label: 'Cours de vacances' },
];

export function RevenuesPage() {
  usePageTitle('Recettes');
  const list = useUrlListState({ source: ALL, method: ALL, search: '' });
  const school = useSelectedSchool(() => list.setPage(1));
  const schoolId = school.schoolId ?? '';
  const filter = { source: filterParam(list.filters.source), method: filterParam(list.filters.method), search: list.filters.search || undefined, page: list.page };
  const query = useQuery(revenuesQuery(schoolId, filter));
  const methods = useQuery({ ...methodsQuery(schoolId), enabled: !!schoolId });
  const [editing, setEditing] = useState<RevenueItem | null>(null);
  const [creating, setCreating] = useState(false);
  const [deleting, setDeleting] = useState<RevenueItem | null>(null);
  const remove = useDeleteRecette(schoolId);
  const answer = query.data;
  const year = answer?.year;

  const columns: Column<RevenueItem>[] = [
    { key: 'date', header: 'Date', cell: (r) => <span className="whitespace-nowrap">{formatAccountingDate(r.date, '-')}</span> },
    {
      key: 'source',
      header: 'Source',
      cell: (r) => (
        <div className="flex flex-wrap gap-1">
          <Badge variant={r.source === 'tuition' ? 'default' : 'outline'}>{r.sourceLabel}</Badge>
          {r.source === 'manual' && r.typeLabel && <Badge className={r.type === 'don' ? 'bg-emerald-100 text-emerald-800' : 'bg-sky-100 text-sky-800'}>{r.typeLabel}</Badge>}
        </div>
      ),
    },
    {
      key: 'label',
      header: 'Libellé',
      cell: (r) => (
        <div className="min-w-48 space-y-0.5">
          <p className="font-medium text-slate-900">{r.label}</p>
          {r.receiptNumber && <p className="text-xs text-slate-500">Reçu {r.receiptNumber}</p>}
          {r.payer && <p className="text-xs text-slate-500">{r.payer}</p>}
          {(r.classroom?.fullName || r.reference) && <p className="text-xs text-slate-500">{r.classroom?.fullName ?? r.reference}</p>}
          {r.documents.length > 0 && <p className="text-xs text-brand">{plural(r.documents.length, 'pièce')}</p>}
        </div>
      ),
    },
    { key: 'links', header: 'Type / rattachement', cell: (r) => <LinksCell {...r} /> },
    { key: 'method', header: 'Méthode', cell: (r) => r.methodLabel ?? '-' },
    { key: 'amount', header: 'Montant', align: 'right', cell: (r) => <span className="font-semibold whitespace-nowrap tabular-nums">{francs(r.amount)}</span> },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (r) =>
        r.editable ? (
          <div className="flex justify-end gap-1">
            <ReceiptAction path={recetteReceiptPath(r.id)} />
            <Button variant="ghost" size="icon-sm" aria-label="Modifier" title="Modifier" onClick={() => setEditing(r)}>
              <Pencil aria-hidden className="size-4" />
            </Button>
            <Button variant="ghost" size="icon-sm" aria-label="Supprimer" title="Supprimer" onClick={() => setDeleting(r)}>
              <Trash2 aria-hidden className="size-4 text-red-600" />
            </Button>
          </div>
        ) : null,
    },
  ];

  return (
    <AccountingListLayout
      school={school}
      title="Recettes"
      subtitle={year?.label ? `Recettes de l'année · ${year.label}` : "Recettes de l'année"}
      action={(id) => (
        <Button disabled={!id} onClick={() => setCreating(true)}>
          <Plus aria-hidden className="size-4" />
          Nouvelle recette
        </Button>
      )}
    >
      {(id) => (
        <>
          <SummaryTiles
            tiles={[
              { title: 'Total encaissé', icon: Coins, value: francs(answer?.summary?.total ?? 0) },
              { title: 'Opérations', icon: Hash, value: String(answer?.summary?.count ?? 0) },
              { title: 'Sources', icon: Layers, value: <TotalBadges entries={(answer?.summary?.bySource ?? []).map((s) => ({ key: s.source, label: s.label, total: s.total }))} /> },
            ]}
          />
          <MonthStrip title="Recettes par mois" months={answer?.summary?.byMonth} loading={query.isLoading} countLabel={(n) => `${n} op.`} />
          <ListCard
            title="Détail des recettes"
            dimmed={query.isPlaceholderData}
            filters={
              <>
                <FilterSelect value={list.filters.source} onChange={(source) => list.setFilters({ source })} options={SOURCES} placeholder="Source" />
                <FilterSelect
                  value={list.filters.method}
                  onChange={(method) => list.setFilters({ method })}
                  options={[{ value: ALL, label: 'Toutes les méthodes' }, ...(methods.data ?? []).map((m) => ({ value: m.method, label: m.label }))]}
                  placeholder="Méthode"
                />
                <SubmittedSearch value={list.filters.search} onSubmit={(search) => list.setFilters({ search })} placeholder="Rechercher (élève, référence…)" />
              </>
            }
          >
            <DataTable
              columns={columns}
              rows={answer?.items}
              rowKey={(r) => r.id}
              loading={query.isLoading}
              placeholderRows={5}
              error={query.isError && !answer ? errorText(query.error, 'Impossible de charger les recettes.') : undefined}
              emptyTitle="Aucune recette pour cette année."
            />
            <AccountingPager view={answer?.view} noun="recettes" onPageChange={list.setPage} />
          </ListCard>
          <RevenueDialog
            open={creating || !!editing}
            entry={editing}
            schoolId={id}
            yearId={year?.id}
            onClose={() => {
              setCreating(false);
              setEditing(null);
            }}
          />
          <ConfirmDialog
            open={!!deleting}
            onOpenChange={(open) => !open && setDeleting(null)}
            title="Supprimer cette recette ?"
            description={deleting ? `${deleting.label} (${francs(deleting.amount)}) sera définitivement supprimée.` : ''}
            confirmLabel="Supprimer"
            destructive
            onConfirm={async () => {
              if (!deleting) return;
              try {
                const answer = await remove.mutateAsync(deleting.id);
                if (answer?.message) toast.success(answer.message);
              } catch (failure) {
                toast.error(errorText(failure, 'Suppression impossible'));
                throw failure;
              }
            }}
          />
        </>
      )}
    </AccountingListLayout>
  );
}
