import type { ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { AlertCircle, Coins, Landmark, Percent, Users, Wallet } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { ModuleCardGrid } from '@/shared/ModuleCardGrid';
import { Skeleton } from '@/shared/ui';
import { accountingStatsQuery } from './books.queries';
import { overviewCards } from './hubCards';
import { SummaryTiles, francs } from './shared';

function Overview({ schoolId }: { schoolId: string }) {
  const query = useQuery(accountingStatsQuery(schoolId));
  const s = query.data;
  if (query.isLoading) return <Skeleton className="h-56 rounded-xl bg-slate-200/50" />;
  const line = (text: string) => <p className="mt-1 text-xs font-normal text-slate-500">{text}</p>;
  return (
    <div className="space-y-4">
      <SummaryTiles
        tiles={[
          { title: 'Recettes totales', icon: Coins, value: <Figure value={francs(s?.totalRevenue)} sub={line(`Année ${s?.year?.label ?? 'en cours'}`)} /> },
          { title: 'Scolarités encaissées', icon: Wallet, value: <Figure value={francs(s?.tuitionCollected)} sub={line(`sur ${francs(s?.expectedFees)} attendus`)} /> },
          { title: 'Charges salariales', icon: Users, value: <Figure value={francs(s?.payrollTotal)} sub={line(`dont ${francs(s?.payrollPaid)} payés`)} /> },
        ]}
      />
      <SummaryTiles
        tiles={[
          { title: 'Taux de recouvrement', icon: Percent, value: <Figure value={`${s?.collectionRate ?? 0}%`} sub={line('Scolarités collectées / attendues')} /> },
          { title: 'Paiements en attente', icon: AlertCircle, value: <Figure value={francs(s?.tuitionPending)} sub={line('À confirmer')} /> },
          { title: 'Retenues fiscales', icon: Landmark, value: <Figure value={francs(s?.taxTotal)} sub={line('Dues sur salaires validés')} /> },
        ]}
      />
    </div>
  );
}

function Figure({ value, sub }: { value: string; sub: ReactNode }) {
  return (
    <div>
      <p className="text-2xl font-bold tracking-tight text-brand tabular-nums">{value}</p>
      {sub}
    </div>
  );
}

export function AccountingPage() {
  usePageTitle('Comptabilité');
  return (
    <DirectionPageFrame label="Comptabilité · Vue d'ensemble" icon={Wallet} withYear={false}>
      {({ schoolId }) => (
        <>
          <Overview schoolId={schoolId} />
          <section>
            <h2 className="mb-3 text-lg font-semibold text-slate-900">Modules</h2>
            <ModuleCardGrid cards={overviewCards} />
          </section>
        </>
      )}
    </DirectionPageFrame>
  );
}
