import { useQuery } from '@tanstack/react-query';
import { HandHeart, Hash, Pencil, Plus, Trash2, Users } from 'lucide-react';
import { useState } from 'react';
import { useSelectedSchool } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatAccountingDate } from '@/shared/format';
import { ALL, ConfirmDialog, DataTable, FilterSelect, errorText, filterParam, useUrlListState, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button } from '@/shared/ui';
import { donationsQuery, methodsQuery, useDeleteDonation } from './books.queries';
import { donationReceiptPath } from './books.service';
import type { ExternalDonation } from './books.types';
import { BENEFICIARY_TYPES } from './bookRules';
import { DonationDialog } from './DonationDialog';
import { LinksCell } from './LinksCell';
import { AccountingListLayout, AccountingPager, ListCard, MonthStrip, ReceiptAction, SubmittedSearch, SummaryTiles, TotalBadges, francs, plural } from './shared';

export function DonationsPage() {
  usePageTitle('Donations externes');
  const list = useUrlListState({ type: ALL, method: ALL, search: '' });
  const school = useSelectedSchool(() => list.setPage(1));
  const schoolId = school.schoolId ?? '';
  const query = useQuery(
    donationsQuery(schoolId, { type: filterParam(list.filters.type), method: filterParam(list.filters.method), search: list.filters.search || undefined, page: list.page }),
  );
  const methods = useQuery({ ...methodsQuery(schoolId), enabled: !!schoolId });
  const [editing, setEditing] = useState<ExternalDonation | null>(null);
  const [creating, setCreating] = useState(false);
  const [deleting, setDeleting] = useState<ExternalDonation | null>(null);
  const remove = useDeleteDonation(schoolId);
  const answer = query.data;
  const year = answer?.year;

  const columns: Column<ExternalDonation>[] = [
    { key: 'date', header: 'Date', cell: (d) => <span className="whitespace-nowrap">{formatAccountingDate(d.date, '-')}</span> },
    {
      key: 'beneficiary',
      header: 'Bénéficiaire',
      cell: (d) => (
        <div className="space-y-1">
          <p className="font-medium text-slate-900">{d.beneficiaryName || '-'}</p>
          <Badge variant="muted">{d.beneficiaryTypeLabel}</Badge>
        </div>
      ),
    },
    {
      key: 'purpose',
      header: 'Objet',
      cell: (d) => (
        <div className="min-w-48 space-y-0.5">
          <p className="text-slate-900">{d.purpose}</p>
          {d.receiptNumber && <p className="text-xs text-slate-500">Reçu {d.receiptNumber}</p>}
          {d.reference && <p className="text-xs text-slate-500">{d.reference}</p>}
          {d.documents.length > 0 && <p className="text-xs text-brand">{plural(d.documents.length, 'pièce')}</p>}
        </div>
      ),
    },
    { key: 'links', header: 'Rattachement', cell: (d) => <LinksCell {...d} /> },
    { key: 'method', header: 'Méthode', cell: (d) => d.methodLabel ?? '-' },
    { key: 'amount', header: 'Montant', align: 'right', cell: (d) => <span className="font-semibold whitespace-nowrap tabular-nums">{francs(d.amount)}</span> },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (d) => (
        <div className="flex justify-end gap-1">
          <ReceiptAction path={donationReceiptPath(d.id)} />
          <Button variant="ghost" size="icon-sm" aria-label="Modifier" title="Modifier" onClick={() => setEditing(d)}>
            <Pencil aria-hidden className="size-4" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label="Supprimer" title="Supprimer" onClick={() => setDeleting(d)}>
            <Trash2 aria-hidden className="size-4 text-red-600" />
          </Button>
        </div>
      ),
    },
  ];

  return (
    <AccountingListLayout
      school={school}
      title="Donations externes"
      subtitle={year?.label ? `Donations externes de l'année · ${year.label}` : "Donations externes de l'année"}
      action={(id) => (
        <Button disabled={!id} onClick={() => setCreating(true)}>
          <Plus aria-hidden className="size-4" />
          Nouvelle donation
        </Button>
      )}
    >
      {(id) => (
        <>
          <SummaryTiles
            tiles={[
              { title: 'Total versé', icon: HandHeart, value: francs(answer?.summary?.total ?? 0) },
              { title: 'Donations', icon: Hash, value: String(answer?.summary?.count ?? 0) },
              { title: 'Bénéficiaires', icon: Users, value: <TotalBadges entries={(answer?.summary?.byType ?? []).map((t) => ({ key: t.type, label: t.label, total: t.total }))} /> },
            ]}
          />
          <MonthStrip title="Donations par mois" months={answer?.summary?.byMonth} loading={query.isLoading} countLabel={(n) => plural(n, 'don')} />
          <ListCard
            title="Détail des donations"
            dimmed={query.isPlaceholderData}
            filters={
              <>
                <FilterSelect
                  value={list.filters.type}
                  onChange={(type) => list.setFilters({ type })}
                  options={[{ value: ALL, label: 'Tous bénéficiaires' }, ...BENEFICIARY_TYPES.map((t) => ({ value: t.value, label: t.label }))]}
                  placeholder="Bénéficiaire"
                />
                <FilterSelect
                  value={list.filters.method}
                  onChange={(method) => list.setFilters({ method })}
                  options={[{ value: ALL, label: 'Toutes les méthodes' }, ...(methods.data ?? []).map((m) => ({ value: m.method, label: m.label }))]}
                  placeholder="Méthode"
                />
                <SubmittedSearch value={list.filters.search} onSubmit={(search) => list.setFilters({ search })} placeholder="Rechercher (bénéficiaire, objet…)" />
              </>
            }
          >
            <DataTable
              columns={columns}
              rows={answer?.items}
              rowKey={(d) => d.id}
              loading={query.isLoading}
              placeholderRows={5}
              error={query.isError && !answer ? errorText(query.error, 'Impossible de charger les donations.') : undefined}
              emptyTitle="Aucune donation externe pour cette année."
            />
            <AccountingPager view={answer?.view} noun="donations" onPageChange={list.setPage} />
          </ListCard>
          <DonationDialog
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
            title="Supprimer cette donation ?"
            description={deleting ? `${deleting.beneficiaryName} (${francs(deleting.amount)}) sera définitivement supprimée.` : ''}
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
