import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { CheckCircle2, Clock, CreditCard, PlusCircle, Receipt } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { StatCard } from '@/shared/StatCard';
import { Button, Card } from '@/shared/ui';
import { Pager, Paged, filterParam, useUrlListState } from '@/shared/list';
import { formatFcfa } from '@/shared/format';
import { enrolmentKeys, schoolPaymentsQuery } from './enrolment.queries';
import { pageCounters } from './paymentRules';
import { PaymentDesk } from './PaymentDesk';
import { PaymentFilters } from './PaymentFilters';
import { PaymentsTable } from './PaymentsTable';

/** The direction's list of fee payments. */
export function PaymentsPage() {
  usePageTitle('Scolarités');
  const qc = useQueryClient();
  const [deskOpen, setDeskOpen] = useState(false);
  return (
    <DirectionPageFrame
      label="Paiements"
      icon={CreditCard}
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: enrolmentKeys.schoolPayments })}
      actions={(ctx) => (
        <Button variant="secondary" disabled={!ctx.schoolId} onClick={() => setDeskOpen(true)}>
          <PlusCircle aria-hidden className="size-4" />
          Enregistrer un paiement
        </Button>
      )}
    >
      {(ctx) => <SchoolPayments ctx={ctx} deskOpen={deskOpen} setDeskOpen={setDeskOpen} />}
    </DirectionPageFrame>
  );
}

function SchoolPayments({ ctx, deskOpen, setDeskOpen }: { ctx: DirectionContext; deskOpen: boolean; setDeskOpen: (o: boolean) => void }) {
  const list = useUrlListState({ status: '', method: '', search: '' });
  const query = useQuery(
    schoolPaymentsQuery(ctx.schoolId, {
      yearId: ctx.yearId,
      status: list.filters.status || undefined,
      method: filterParam(list.filters.method),
      search: list.filters.search || undefined,
      page: list.page,
    }),
  );
  const items = Paged.items(query.data);
  const counters = pageCounters(items, query.data?.view?.totalItems);
  const ready = Boolean(ctx.schoolId && ctx.yearId);
  return (
    <div className="space-y-6">
      <section className="grid gap-4 md:grid-cols-2 xl:grid-cols-4" aria-label="Compteurs">
        <StatCard title="Total paiements" value={counters.total} icon={Receipt} color="indigo" />
        <StatCard title="Complétés" value={counters.completed} icon={CheckCircle2} color="green" />
        <StatCard title="En attente" value={counters.pending} icon={Clock} color="amber" />
        <StatCard title="Montant total" value={formatFcfa(counters.amount)} icon={CreditCard} color="blue" />
      </section>
      {ready && (
        <Card className="p-5">
          <PaymentFilters values={list.filters} onChange={list.setFilters} onRefresh={() => void query.refetch()} refreshing={query.isFetching} />
          <PaymentsTable payments={query.isError ? [] : items} loading={query.isLoading} />
          <Pager page={list.page} totalPages={Paged.totalPages(query.data)} totalItems={Paged.totalItems(query.data)} separator="sur" onPageChange={list.setPage} />
        </Card>
      )}
      <PaymentDesk open={deskOpen} onOpenChange={setDeskOpen} schoolId={ctx.schoolId} yearId={ctx.yearId} onPaid={() => void query.refetch()} />
    </div>
  );
}
