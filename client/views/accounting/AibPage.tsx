import { useQuery } from '@tanstack/react-query';
import { Building2, Receipt, Truck } from 'lucide-react';
import { useSelectedSchool } from '@/core/context';
import { ALL, DataTable, FilterSelect, errorText, useUrlListState, type Column } from '@/shared/list';
import { formatAccountingDate } from '@/shared/format';
import { cn } from '@/shared/ui';
import { AccountingListLayout, ListCard, SummaryTiles, francs } from './shared';
import { aibQuery } from './spending.queries';
import type { AibRecord } from './spending.types';

const typeOptions = [
  { value: ALL, label: 'Tous les types' },
  { value: 'withheld', label: "Prélevée par l'école" },
  { value: 'invoiced', label: 'Prélevée par le fournisseur' },
];

const columns: Column<AibRecord>[] = [
  { key: 'date', header: 'Date', cell: (r) => formatAccountingDate(r.date) },
  {
    key: 'type',
    header: 'Type',
    cell: (r) => <span className={cn('rounded-full px-2.5 py-0.5 text-xs font-semibold', r.type === 'withheld' ? 'bg-sky-100 text-sky-800' : 'bg-amber-100 text-amber-800')}>{r.typeLabel}</span>,
  },
  { key: 'supplier', header: 'Fournisseur', cell: (r) => r.supplier?.name || '-' },
  {
    key: 'expense',
    header: 'Dépense',
    cell: (r) => (
      <div>
        <div>{r.depense?.productName || '-'}</div>
        {r.paymentReference && <div className="text-xs text-slate-500">{r.paymentReference}</div>}
      </div>
    ),
  },
  { key: 'rate', header: 'Taux', cell: (r) => (r.rate === null || r.rate === undefined ? '-' : `${String(r.rate).replace('.', ',')} %`) },
  { key: 'amount', header: 'Montant', align: 'right', cell: (r) => <span className="font-semibold tabular-nums">{francs(r.amount)}</span> },
];

function AibList({ schoolId, type, setType }: { schoolId: string; type: string; setType: (type: string) => void }) {
  const query = useQuery(aibQuery(schoolId, type === ALL ? '' : type));
  const summary = query.data?.summary;
  return (
    <>
      <SummaryTiles
        tiles={[
          { title: "Prélevée par l'école", icon: Building2, value: francs(summary?.totalWithheld) },
          { title: 'Prélevée par le fournisseur', icon: Truck, value: francs(summary?.totalInvoiced) },
          {
            title: 'Total AIB',
            icon: Receipt,
            value: (
              <p>
                <span className="text-2xl font-bold tracking-tight text-brand">{francs(summary?.total)}</span>{' '}
                <span className="text-sm text-slate-500">{summary?.count ?? 0} op.</span>
              </p>
            ),
          },
        ]}
      />
      <ListCard title="Détail des prélèvements" dimmed={query.isPlaceholderData} filters={<FilterSelect value={type} onChange={setType} options={typeOptions} placeholder="Type" />}>
        <DataTable
          columns={columns}
          rows={query.data?.items}
          rowKey={(r) => r.id}
          loading={query.isLoading}
          placeholderRows={4}
          error={query.isError ? errorText(query.error, 'Chargement impossible') : undefined}
          emptyTitle="Aucune AIB prélevée pour cette année."
        />
      </ListCard>
    </>
  );
}

/** AIB of the year, withheld by the school or invoiced by suppliers; booked only with expense payments. */
export function AibPage() {
  const list = useUrlListState({ type: ALL });
  const school = useSelectedSchool();
  const query = useQuery({ ...aibQuery(school.schoolId ?? '', list.filters.type === ALL ? '' : list.filters.type), enabled: false });
  const yearLabel = query.data?.year?.label;
  return (
    <AccountingListLayout school={school} title="AIB" subtitle={`Acomptes sur impôt (AIB)${yearLabel ? ` · ${yearLabel}` : ''}`}>
      {(schoolId) => <AibList schoolId={schoolId} type={list.filters.type} setType={(type) => list.setFilters({ type })} />}
    </AccountingListLayout>
  );
}
