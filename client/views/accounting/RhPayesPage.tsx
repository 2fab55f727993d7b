import { Banknote, CalendarClock, FileText, Gift, HandCoins, Landmark, ShieldMinus, Users } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { ModuleCardGrid, type ModuleCard } from '@/shared/ModuleCardGrid';
import { HR_HUB, HrHeader } from './hrParts';

const cards: ModuleCard[] = [
  { title: 'Employés', description: 'Enseignants et personnel non-enseignant', icon: Users, color: 'violet', to: `${HR_HUB}/employes` },
  { title: 'Accomptes', description: 'Avances à valoir sur les fiches de paie', icon: HandCoins, color: 'blue', to: `${HR_HUB}/accomptes` },
  { title: 'Avances', description: 'Avances sur salaire', icon: Banknote, color: 'green', to: `${HR_HUB}/avances` },
  { title: 'Prêts', description: 'Prêts remboursables en plusieurs échéances', icon: Landmark, color: 'amber', to: `${HR_HUB}/prets` },
  { title: 'Oppositions', description: 'Retenues sur salaire', icon: ShieldMinus, color: 'rose', to: `${HR_HUB}/oppositions` },
  { title: 'Primes', description: 'Primes ajoutées aux états de paiement', icon: Gift, color: 'amber', to: `${HR_HUB}/primes` },
  { title: 'Fiches de paie', description: 'Bulletins de salaire du personnel', icon: FileText, color: 'teal', to: `${HR_HUB}/fiches-de-paie` },
];

/** The HR and payroll hub: the staff and the operations that change their pay. */
export function RhPayesPage() {
  usePageTitle('RH et Payes');
  return (
    <DirectionPageFrame label="RH et Payes" icon={CalendarClock} withYear={false}>
      {() => (
        <div className="space-y-6">
          <HrHeader back="/comptabilite-avancee" backLabel="Retour à la comptabilité avancée" icon={Users} title="RH et Payes" subtitle="Rémunération et gestion du personnel" />
          <ModuleCardGrid cards={cards} />
        </div>
      )}
    </DirectionPageFrame>
  );
}
