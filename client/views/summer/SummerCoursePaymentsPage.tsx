import { useQuery, useQueryClient } from '@tanstack/react-query';
import { CheckCircle2, Clock, CreditCard, Receipt, Sun } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { PaymentFilters, PaymentsTable } from '@/views/enrolment';
import { StatCard } from '@/shared/StatCard';
import { Card } from '@/shared/ui';
import { ALL, Pager, Paged, filterParam, useUrlListState } from '@/shared/list';
import { formatFcfa } from '@/shared/format';
import { summerKeys, summerPaymentsQuery } from './summer.queries';
import { openSummerReceipt } from './summer.service';

const methods = [
  { value: ALL, label: 'Toutes méthodes' },
  { value: 'cash', label: 'Espèces' },
  { value: 'bank_transfer', label: 'Virement' },
  { value: 'momo', label: 'Mobile Money' },
  { value: 'payplus', label: 'PayPlus' },
  { value: 'kkiapay', label: 'KkiaPay' },
  { value: 'fedapay', label: 'FedaPay' },
];

/** The payments of the summer-course registrations (desk and online), with their receipts. */
export function SummerCoursePaymentsPage() {
  usePageTitle('Paiements vacances');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Paiements — Cours de vacances"
      icon={Sun}
      tone="amber"
      deniedTitle="Accès refusé"
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: summerKeys.paymentsAll })}
    >
      {(ctx) => <SummerPayments ctx={ctx} />}
    </DirectionPageFrame>
  );
}

function SummerPayments({ ctx }: { ctx: DirectionContext }) {
  const list = useUrlListState({ status: '', method: '', search: '' });
  const query = useQuery(
    summerPaymentsQuery(ctx.schoolId, {
      yearId: ctx.yearId,
      status: list.filters.status || undefined,
      method: filterParam(list.filters.method),
      search: list.filters.search || undefined,
      page: list.page,
      limit: 20,
    }),
  );
  // The counters cover every payment the filters select, not only the page shown.
  const totals = query.data?.totals;
  return (
    <div className="space-y-6">
      <section className="grid gap-4 md:grid-cols-2 xl:grid-cols-4" aria-label="Compteurs">
        <StatCard title="Total paiements" value={totals?.count ?? Paged.totalItems(query.data)} icon={Receipt} color="indigo" />
        <StatCard title="Complétés" value={totals?.completedCount ?? 0} icon={CheckCircle2} color="green" />
        <StatCard title="En attente" value={totals?.pendingCount ?? 0} icon={Clock} color="amber" />
        <StatCard title="Montant total" value={formatFcfa(totals?.completedAmount ?? 0)} icon={CreditCard} color="blue" />
      </section>
      <Card className="p-5">
        <PaymentFilters values={list.filters} onChange={list.setFilters} onRefresh={() => void query.refetch()} refreshing={query.isFetching} methods={methods} />
        <PaymentsTable payments={query.isError ? [] : Paged.items(query.data)} loading={query.isLoading} openReceipt={openSummerReceipt} />
        <Pager page={list.page} totalPages={Paged.totalPages(query.data)} totalItems={Paged.totalItems(query.data)} separator="sur" onPageChange={list.setPage} />
      </Card>
    </div>
  );
}
