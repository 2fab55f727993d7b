import { useQuery } from '@tanstack/react-query';
import { CircleDollarSign, Hourglass, ListChecks, Pencil, Plus, Trash2, Wallet } from 'lucide-react';
import { useState } from 'react';
import { useSelectedSchool } from '@/core/context';
import { formatAccountingDate } from '@/shared/format';
import { ALL, ConfirmDialog, DataTable, FilterSelect, errorText, filterParam, useUrlListState, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button } from '@/shared/ui';
import { ExpenseBatchDialog, ExpenseEditDialog, ExpensePayDialog, ExpensePaymentsDialog } from './ExpenseDialogs';
import { AccountingListLayout, AccountingPager, ListCard, MonthStrip, SubmittedSearch, SummaryTiles, francs, plural } from './shared';
import { expensesQuery, useDeleteExpense } from './spending.queries';
import type { Expense, ExpenseStatus } from './spending.types';

const PAGE_SIZE = 20;
const statusOptions = [
  { value: ALL, label: 'Tous les statuts' },
  { value: 'unpaid', label: 'Impayées' },
  { value: 'partial', label: 'Partielles' },
  { value: 'paid', label: 'Payées' },
];
const statusVariant: Record<ExpenseStatus, 'danger' | 'warning' | 'success'> = { unpaid: 'danger', partial: 'warning', paid: 'success' };

/** Dialogs of the list: which expense each one is open on. */
interface Opened {
  pay: Expense | null;
  payments: Expense | null;
  edit: Expense | null;
  remove: Expense | null;
}
const closed: Opened = { pay: null, payments: null, edit: null, remove: null };

function columns(open: (patch: Partial<Opened>) => void): Column<Expense>[] {
  return [
    { key: 'date', header: 'Date', cell: (e) => formatAccountingDate(e.date) },
    { key: 'supplier', header: 'Fournisseur', cell: (e) => e.supplier?.name || '-' },
    {
      key: 'product',
      header: 'Produit / service',
      cell: (e) => (
        <div className="space-y-0.5">
          <div className="font-medium text-slate-900">{e.productName}</div>
          <div className="text-xs text-slate-500">
            {e.quantity} × {francs(e.unitPrice)}
          </div>
          {e.reference && <div className="text-xs text-slate-500">{e.reference}</div>}
          {e.documents.length > 0 && <div className="text-xs text-slate-500">{plural(e.documents.length, 'pièce')}</div>}
        </div>
      ),
    },
    {
      key: 'account',
      header: 'Compte / rattachement',
      cell: (e) =>
        e.operationAccount || e.budgetLine ? (
          <div className="space-y-0.5 text-sm">
            {e.operationAccount && <div>{e.operationAccount.label}</div>}
            {e.budgetLine && <div className="text-xs text-slate-500">▸ {e.budgetLine.name}</div>}
          </div>
        ) : (
          '-'
        ),
    },
    {
      key: 'status',
      header: 'Statut',
      cell: (e) => (
        <div className="space-y-1">
          <Badge variant={statusVariant[e.status]}>{e.statusLabel}</Badge>
          {e.status !== 'paid' && <div className="text-xs whitespace-nowrap text-slate-500">Reste {francs(e.remaining)}</div>}
        </div>
      ),
    },
    { key: 'amount', header: 'Montant', align: 'right', cell: (e) => <span className="font-semibold whitespace-nowrap tabular-nums">{francs(e.amount)}</span> },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (e) => (
        <div className="flex flex-nowrap justify-end gap-1.5">
          {e.status !== 'paid' && (
            <Button size="sm" onClick={() => open({ pay: e })}>
              <Wallet aria-hidden />
              Payer
            </Button>
          )}
          <Button size="sm" variant="outline" onClick={() => open({ payments: e })}>
            Paiements
          </Button>
          <Button size="sm" variant="ghost" aria-label="Modifier" title="Modifier" onClick={() => open({ edit: e })}>
            <Pencil aria-hidden />
          </Button>
          <Button size="sm" variant="ghost" aria-label="Supprimer" title="Supprimer" onClick={() => open({ remove: e })}>
            <Trash2 aria-hidden className="text-red-600" />
          </Button>
        </div>
      ),
    },
  ];
}

function ExpenseList({ schoolId, list, creating, setCreating }: { schoolId: string; list: ReturnType<typeof useExpenseListState>; creating: boolean; setCreating: (open: boolean) => void }) {
  const filter = { status: filterParam(list.filters.status), search: list.filters.search || undefined, page: list.page, limit: PAGE_SIZE };
  const query = useQuery(expensesQuery(schoolId, filter));
  const [opened, setOpened] = useState<Opened>(closed);
  const open = (patch: Partial<Opened>) => setOpened({ ...closed, ...patch });
  const remove = useDeleteExpense(schoolId);
  const data = query.data;
  const summary = data?.summary;
  // A dialog shows the expense as the list reads it again (after a payment or its removal).
  const fresh = (e: Expense | null) => (e ? (data?.items.find((x) => x.id === e.id) ?? e) : null);

  return (
    <>
      <SummaryTiles
        tiles={[
          { title: 'Total engagé', icon: CircleDollarSign, value: francs(summary?.total) },
          { title: 'Déjà payé', icon: ListChecks, value: francs(summary?.totalPaid), tone: 'green' },
          { title: 'Reste à payer', icon: Hourglass, value: francs(summary?.totalRemaining), tone: 'red' },
        ]}
      />
      <MonthStrip title="Dépenses par mois" months={summary?.byMonth} countLabel={(n) => `${n} op.`} loading={query.isLoading} />
      <ListCard
        title="Détail des dépenses"
        dimmed={query.isPlaceholderData}
        filters={
          <>
            <FilterSelect value={list.filters.status} onChange={(status) => list.setFilters({ status })} options={statusOptions} placeholder="Statut" />
            <SubmittedSearch value={list.filters.search} onSubmit={(search) => list.setFilters({ search })} placeholder="Rechercher (produit, fournisseur…)" />
          </>
        }
      >
        <DataTable
          columns={columns(open)}
          rows={data?.items}
          rowKey={(e) => e.id}
          loading={query.isLoading}
          placeholderRows={5}
          error={query.isError ? errorText(query.error, 'Chargement impossible') : undefined}
          emptyTitle="Aucune dépense pour cette année."
        />
        <AccountingPager view={data?.view} noun="dépenses" onPageChange={list.setPage} disabled={query.isPlaceholderData} />
      </ListCard>
      <ExpenseBatchDialog schoolId={schoolId} yearId={data?.year?.id} open={creating} onOpenChange={setCreating} />
      <ExpenseEditDialog schoolId={schoolId} expense={opened.edit} onClose={() => setOpened(closed)} />
      <ExpensePayDialog schoolId={schoolId} expense={opened.pay} onClose={() => setOpened(closed)} />
      <ExpensePaymentsDialog schoolId={schoolId} expense={fresh(opened.payments)} onClose={() => setOpened(closed)} />
      <ConfirmDialog
        open={!!opened.remove}
        onOpenChange={(isOpen) => !isOpen && setOpened(closed)}
        title="Supprimer cette dépense ?"
        description={opened.remove ? `${opened.remove.productName} (${francs(opened.remove.amount)}) et ses paiements seront définitivement supprimés.` : ''}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          if (!opened.remove) return;
          try {
            const answer = await remove.mutateAsync(opened.remove.id);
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

function useExpenseListState() {
  return useUrlListState({ status: ALL, search: '' });
}

/** The year's expenses: batch entry, payments with AIB, edit and delete. */
export function ExpensesPage() {
  const list = useExpenseListState();
  const school = useSelectedSchool(() => list.setPage(1));
  const [creating, setCreating] = useState(false);
  const filter = { status: filterParam(list.filters.status), search: list.filters.search || undefined, page: list.page, limit: PAGE_SIZE };
  const year = useQuery({ ...expensesQuery(school.schoolId ?? '', filter), enabled: false }).data?.year;
  return (
    <AccountingListLayout
      school={school}
      title="Dépenses"
      subtitle={`Dépenses de l'année${year?.label ? ` · ${year.label}` : ''}`}
      action={(schoolId) => (
        <Button disabled={!schoolId} onClick={() => setCreating(true)}>
          <Plus aria-hidden />
          Nouvelle dépense
        </Button>
      )}
    >
      {(schoolId) => <ExpenseList key={schoolId} schoolId={schoolId} list={list} creating={creating} setCreating={setCreating} />}
    </AccountingListLayout>
  );
}
