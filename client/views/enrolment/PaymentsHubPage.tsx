import { GraduationCap, Sun, Wallet } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { ModuleCardGrid } from '@/shared/ModuleCardGrid';

/** Entry to the two payment lists. */
export function PaymentsHubPage() {
  usePageTitle('Paiements');
  return (
    <DirectionPageFrame label="Encaissements de scolarité" icon={Wallet} withYear={false}>
      {() => (
        <div className="space-y-4">
          <h2 className="text-2xl font-bold text-brand">Paiements</h2>
          <section className="space-y-3">
            <h3 className="text-sm font-semibold tracking-wide text-slate-500 uppercase">Modules</h3>
            <ModuleCardGrid
              cards={[
                { title: 'Scolarités', description: 'Paiements de scolarité des élèves', icon: GraduationCap, color: 'blue', to: '/comptabilite/paiements' },
                { title: 'Paiements vacances', description: 'Paiements des inscriptions aux cours de vacances', icon: Sun, color: 'amber', to: '/comptabilite/paiements-vacances' },
              ]}
            />
          </section>
        </div>
      )}
    </DirectionPageFrame>
  );
}
