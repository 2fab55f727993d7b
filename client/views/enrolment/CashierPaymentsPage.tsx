import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { CalendarDays, CalendarRange, Clock, PlusCircle, Wallet } from 'lucide-react';
import { isNetworkFailure } from '@/core/api';
import { usePageTitle } from '@/core/navigation';
import { OfflineUnavailable, SavedFiguresNotice, useNetworkStatus } from '@/core/offline';
import { SchoolSelector, useAcademicYear, YearSelect } from '@/core/context';
import { StatCard } from '@/shared/StatCard';
import { Alert, Button, Card, Skeleton, Skeletons } from '@/shared/ui';
import { Pager, Paged, filterParam, useUrlListState } from '@/shared/list';
import { formatFcfa, schoolTimeZone } from '@/shared/format';
import { cashierPaymentsQuery } from './enrolment.queries';
import { operationsText } from './displayRules';
import { PaymentDesk } from './PaymentDesk';
import { PaymentFilters } from './PaymentFilters';
import { PaymentsTable } from './PaymentsTable';

/** The cashier's desk: takings, the school's fee payments, and recording a payment. */
export function CashierPaymentsPage() {
  usePageTitle('Scolarités');
  const years = useAcademicYear();
  const list = useUrlListState({ status: '', method: '', search: '', school: '', year: '' });
  const yearId = list.filters.year || years.yearId;
  const { isOnline } = useNetworkStatus();
  const query = useQuery(
    cashierPaymentsQuery({
      schoolId: list.filters.school || undefined,
      yearId,
      status: list.filters.status || undefined,
      method: filterParam(list.filters.method),
      search: list.filters.search || undefined,
      page: list.page,
    }),
  );
  const [deskOpen, setDeskOpen] = useState(false);
  const answer = query.data;
  const schoolId = list.filters.school || answer?.school?.id || '';
  // The desk's dates are on the clock of the school it serves.
  const zone = answer?.hasAccess ? answer.school?.timezone : undefined;
  useEffect(() => {
    if (answer?.hasAccess) schoolTimeZone.set(zone);
  }, [answer?.hasAccess, zone]);

  if (query.isLoading && !answer) {
    return (
      <div className="space-y-4" aria-busy>
        <Skeleton className="h-24 rounded-2xl bg-slate-200/70" />
        <div className="grid gap-4 md:grid-cols-4"><Skeletons count={4} className="h-28 rounded-xl bg-slate-200/60" /></div>
      </div>
    );
  }
  // Without the server, the takings saved on this device, or a plain word that they are unknown: a request
  // that got no answer is never a refusal of access.
  const offline = !isOnline || (query.isError && isNetworkFailure(query.error));
  if (!answer && offline) return <OfflineUnavailable />;
  if ((query.isError && !answer) || !answer || !answer.hasAccess) {
    return (
      <Alert variant="error" title="Accès refusé">
        {answer?.message || "Vous n'avez pas accès à cette page."}
      </Alert>
    );
  }

  const stats = answer.stats ?? {};
  const today = stats.today ?? { amount: 0, count: 0 };
  const month = stats.month ?? { amount: 0, count: 0 };
  const year = stats.year ?? { amount: 0, count: 0 };
  const pending = stats.pendingCount ?? 0;

  return (
    <div className="space-y-6">
      <header className="rounded-2xl bg-gradient-to-r from-brand to-brand-600 p-5 text-white shadow-sm sm:p-6">
        <div className="flex flex-wrap items-center justify-between gap-4">
          <div className="flex items-center gap-4">
            <span className="flex size-12 items-center justify-center rounded-xl bg-white/15">
              <Wallet aria-hidden className="size-6" />
            </span>
            <div>
              <p className="text-xs font-semibold tracking-wider text-blue-100 uppercase">Ma caisse</p>
              <h2 className="text-xl font-bold sm:text-2xl">{answer.school?.name}</h2>
            </div>
          </div>
          <div className="flex flex-wrap items-center gap-3 text-slate-900">
            {years.years.length > 0 && (
              <YearSelect years={years.years} yearId={yearId} onChange={(id) => list.setFilters({ year: id })} className="[&>svg]:text-white/80" />
            )}
            {(answer.availableSchools?.length ?? 0) > 1 && (
              <SchoolSelector schools={answer.availableSchools ?? []} selectedId={schoolId} onChange={(id) => list.setFilters({ school: id })} />
            )}
            <Button variant="secondary" disabled={!schoolId} onClick={() => setDeskOpen(true)}>
              <PlusCircle aria-hidden className="size-4" />
              Enregistrer une scolarité
            </Button>
          </div>
        </div>
      </header>

      {offline && <SavedFiguresNotice savedAt={query.dataUpdatedAt} />}

      <section className="grid gap-4 md:grid-cols-2 xl:grid-cols-4" aria-label="Compteurs">
        <StatCard title="Encaissé aujourd'hui" value={formatFcfa(today.amount)} icon={Wallet} color="green" subtitle={operationsText(today.count ?? 0)} />
        <StatCard title="Encaissé ce mois-ci" value={formatFcfa(month.amount)} icon={CalendarDays} color="blue" subtitle={operationsText(month.count ?? 0)} />
        <StatCard title="Total de l'année scolaire" value={formatFcfa(year.amount)} icon={CalendarRange} color="indigo" subtitle={operationsText(year.count ?? 0)} />
        <StatCard title="En attente de confirmation" value={pending} icon={Clock} color="amber" subtitle={`${operationsText(pending)} à confirmer`} />
      </section>

      <Card className="p-5">
        <PaymentFilters
          values={list.filters}
          onChange={list.setFilters}
          onRefresh={() => void query.refetch()}
          refreshing={query.isFetching}
        />
        <PaymentsTable payments={answer.items} loading={query.isFetching} />
        <Pager
          page={list.page}
          totalPages={Paged.totalPages(answer)}
          totalItems={Paged.totalItems(answer)}
          separator="sur"
          onPageChange={list.setPage}
        />
      </Card>

      {schoolId && (
        <PaymentDesk open={deskOpen} onOpenChange={setDeskOpen} schoolId={schoolId} yearId={yearId} onPaid={() => void query.refetch()} />
      )}
    </div>
  );
}
