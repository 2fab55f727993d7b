import { useQuery } from '@tanstack/react-query';
import { Coins, Hash, Tags } from 'lucide-react';
import { useSelectedSchool } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatAccountingDate } from '@/shared/format';
import { ALL, DataTable, FilterSelect, errorText, filterParam, useUrlListState, type Column } from '@/shared/list';
import { cn } from '@/shared/ui';
import { globalRevenuesQuery } from './books.queries';
import type { GlobalRevenueItem, LedgerColor } from './books.types';
import { AccountingListLayout, AccountingPager, ListCard, SubmittedSearch, SummaryTiles, TotalBadges, francs } from './shared';

const tints: Record<LedgerColor, string> = {
  slate: 'bg-slate-100 text-slate-700',
  emerald: 'bg-emerald-100 text-emerald-800',
  violet: 'bg-violet-100 text-violet-800',
  rose: 'bg-rose-100 text-rose-800',
  amber: 'bg-amber-100 text-amber-800',
  sky: 'bg-sky-100 text-sky-800',
};
const tint = (color: string | undefined) => tints[(color ?? 'slate') as LedgerColor] ?? tints.slate;

export function RecettesGlobalesPage() {
  usePageTitle('Recettes globales');
  const list = useUrlListState({ type: ALL, search: '' });
  const school = useSelectedSchool(() => list.setPage(1));
  const schoolId = school.schoolId ?? '';
  const query = useQuery(globalRevenuesQuery(schoolId, { type: filterParam(list.filters.type), search: list.filters.search || undefined, page: list.page }));
  const answer = query.data;
  const natures = answer?.summary?.byType ?? [];
  const colorOf = (type: string) => natures.find((n) => n.type === type)?.color;

  const columns: Column<GlobalRevenueItem>[] = [
    { key: 'date', header: 'Date', cell: (r) => <span className="whitespace-nowrap">{formatAccountingDate(r.date, '-')}</span> },
    { key: 'nature', header: 'Nature', cell: (r) => <span className={cn('rounded-full px-2.5 py-0.5 text-xs font-semibold whitespace-nowrap', tint(colorOf(r.type)))}>{r.typeLabel}</span> },
    {
      key: 'label',
      header: 'Libellé',
      cell: (r) => (
        <div className="min-w-48">
          <p className="font-medium text-slate-900">{r.label}</p>
          {(r.paymentReference || r.reference) && <p className="text-xs text-slate-500">{r.paymentReference || r.reference}</p>}
        </div>
      ),
    },
    { key: 'method', header: 'Méthode', cell: (r) => r.methodLabel || '-' },
    {
      key: 'links',
      header: 'Trésorerie / budget',
      cell: (r) =>
        r.treasuryAccount || r.budgetLine ? (
          <div className="space-y-0.5 text-xs text-slate-600">
            {r.treasuryAccount && <p>{r.treasuryAccount.name}</p>}
            {r.budgetLine && <p className="text-brand">▸ {r.budgetLine.name}</p>}
          </div>
        ) : (
          <span className="text-slate-400">-</span>
        ),
    },
    { key: 'amount', header: 'Montant', align: 'right', cell: (r) => <span className="font-semibold whitespace-nowrap tabular-nums">{francs(r.amount)}</span> },
  ];

  return (
    <AccountingListLayout
      school={school}
      title="Recettes globales"
      subtitle={answer?.year?.label ? `Grand livre · toutes recettes encaissées · ${answer.year.label}` : 'Grand livre · toutes recettes encaissées'}
    >
      {() => (
        <>
          <SummaryTiles
            tiles={[
              { title: 'Total encaissé', icon: Coins, value: francs(answer?.summary?.total ?? 0) },
              { title: 'Opérations', icon: Hash, value: String(answer?.summary?.count ?? 0) },
              {
                title: 'Par nature',
                icon: Tags,
                value: <TotalBadges entries={natures.map((n) => ({ key: n.type, label: n.label, total: n.total }))} tint={(key) => tint(colorOf(key))} />,
              },
            ]}
          />
          <ListCard
            title="Détail des encaissements"
            dimmed={query.isPlaceholderData}
            filters={
              <>
                <FilterSelect
                  value={list.filters.type}
                  onChange={(type) => list.setFilters({ type })}
                  options={[{ value: ALL, label: 'Toutes natures' }, ...natures.map((n) => ({ value: n.type, label: n.label }))]}
                  placeholder="Nature"
                />
                <SubmittedSearch value={list.filters.search} onSubmit={(search) => list.setFilters({ search })} placeholder="Rechercher (libellé, référence…)" />
              </>
            }
          >
            <DataTable
              columns={columns}
              rows={answer?.items}
              rowKey={(r) => r.id}
              loading={query.isLoading}
              placeholderRows={5}
              error={query.isError && !answer ? errorText(query.error, 'Impossible de charger les encaissements.') : undefined}
              emptyTitle="Aucun encaissement pour cette année."
            />
            <AccountingPager view={answer?.view} noun="encaissements" onPageChange={list.setPage} />
          </ListCard>
        </>
      )}
    </AccountingListLayout>
  );
}
