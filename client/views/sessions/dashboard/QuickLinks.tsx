import { Link } from 'react-router';
import { BookOpenCheck, CalendarDays, CalendarPlus, History, Library, School } from 'lucide-react';
import { Card, CardContent } from '@/shared/ui';

const LINKS = [
  { to: '/enseignant/emploi-du-temps', label: 'Emploi du temps', icon: CalendarDays },
  { to: '/enseignant/classes', label: 'Mes classes', icon: School },
  { to: '/enseignant/cours', label: 'Mes cours', icon: Library },
  { to: '/enseignant/historique-seances', label: 'Historique séances', icon: History },
  { to: '/enseignant/seances-supplementaires', label: 'Séances suppl.', icon: CalendarPlus },
  { to: '/enseignant/evaluations', label: 'Évaluations', icon: BookOpenCheck },
];

export function QuickLinks() {
  return (
    <nav aria-label="Accès rapides" className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-6">
      {LINKS.map(({ to, label, icon: Icon }) => (
        <Card key={to} className="transition hover:border-brand-600">
          <CardContent className="p-0">
            <Link to={to} className="flex flex-col items-center gap-2 p-4 text-center text-sm font-medium text-slate-700">
              <Icon className="h-6 w-6 text-brand" aria-hidden />
              {label}
            </Link>
          </CardContent>
        </Card>
      ))}
    </nav>
  );
}
