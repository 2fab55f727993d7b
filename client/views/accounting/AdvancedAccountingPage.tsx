import { useQuery } from '@tanstack/react-query';
import { Scale, TrendingDown, TrendingUp, Wallet } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { ModuleCardGrid } from '@/shared/ModuleCardGrid';
import { Card, CardContent, CardHeader, CardTitle, Skeleton, cn } from '@/shared/ui';
import { advancedStatsQuery } from './books.queries';
import { advancedCards, paymentCards } from './hubCards';
import { MonthlyChart } from './MonthlyChart';
import { francs, plural } from './shared';

function Tile({ title, value, sub, tone, icon: Icon }: { title: string; value: string; sub?: string; tone: 'green' | 'red' | 'blue'; icon: typeof Scale }) {
  const color = { green: 'text-emerald-600', red: 'text-red-600', blue: 'text-brand' }[tone];
  return (
    <Card className="flex items-start justify-between gap-4 p-5" data-testid="summary-tile">
      <div>
        <p className="text-sm font-medium text-slate-500">{title}</p>
        <p className={cn('mt-2 text-2xl font-bold tabular-nums', color)}>{value}</p>
        {sub && <p className="mt-1 text-xs text-slate-500">{sub}</p>}
      </div>
      <Icon aria-hidden className={cn('size-6', color)} />
    </Card>
  );
}

function Figures({ schoolId }: { schoolId: string }) {
  const query = useQuery(advancedStatsQuery(schoolId));
  const s = query.data?.summary;
  return (
    <>
      <div className="grid gap-4 md:grid-cols-3">
        <Tile title="Total recettes" value={francs(s?.totalRevenue)} sub={plural(s?.revenueCount ?? 0, 'opération')} tone="green" icon={TrendingUp} />
        <Tile title="Total dépenses" value={francs(s?.totalExpense)} sub={plural(s?.expenseCount ?? 0, 'opération')} tone="red" icon={TrendingDown} />
        <Tile title="Solde" value={francs(s?.balance)} tone={(s?.balance ?? 0) < 0 ? 'red' : 'blue'} icon={Scale} />
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Progression des recettes et des dépenses</CardTitle>
          <div className="flex gap-4 text-xs text-slate-600">
            <span className="flex items-center gap-1.5">
              <span className="size-2.5 rounded-full" style={{ background: '#10b981' }} /> Recettes
            </span>
            <span className="flex items-center gap-1.5">
              <span className="size-2.5 rounded-full" style={{ background: '#f43f5e' }} /> Dépenses
            </span>
          </div>
        </CardHeader>
        <CardContent>{query.isLoading ? <Skeleton className="h-56 rounded-xl bg-slate-200/50" /> : <MonthlyChart months={query.data?.byMonth ?? []} />}</CardContent>
      </Card>
    </>
  );
}

export function AdvancedAccountingPage() {
  usePageTitle('Comptabilité avancée');
  return (
    <DirectionPageFrame label="Comptabilité avancée · Gestion comptable approfondie" icon={Wallet} withYear={false}>
      {({ schoolId }) => (
        <>
          <Figures schoolId={schoolId} />
          <section>
            <h2 className="mb-3 text-lg font-semibold text-slate-900">Modules</h2>
            <ModuleCardGrid cards={advancedCards} />
          </section>
          <section>
            <h2 className="mb-3 text-lg font-semibold text-slate-900">Paiements &amp; salaires</h2>
            <ModuleCardGrid cards={paymentCards} />
          </section>
        </>
      )}
    </DirectionPageFrame>
  );
}
