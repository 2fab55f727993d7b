import { useState } from 'react';
import { Clock3, Library, School } from 'lucide-react';
import { usePageTitle } from '@/core/navigation/titleStore';
import { StatCard } from '@/shared/StatCard';
import { FailedState } from '../FailedState';
import { Skeleton } from '../Skeleton';
import { useTeacherDashboard } from '../teacher.queries';
import { clockAt, greeting } from '../teacherRules';
import { GreetingCard } from './GreetingCard';
import { QuickLinks } from './QuickLinks';
import { TodayCard } from './TodayCard';
import { useRosterPreload } from './useRosterPreload';
import { useClock } from '../useClock';

/** The teacher's landing view: greeting, figures, quick links and today's lessons. */
export function TeacherDashboardPage() {
  usePageTitle('Tableau de bord');
  const { data: answer, isLoading } = useTeacherDashboard();
  const clock = useClock();
  // The greeting follows the hour at which the view was opened.
  const [opened] = useState(() => clockAt());
  useRosterPreload(answer?.hasAccess ? answer.timetable : undefined);

  if (isLoading && !answer) return <Skeleton className="h-32" count={3} />;
  if (!answer) return <FailedState title="Erreur" text="Impossible de charger le tableau de bord. Veuillez réessayer." />;
  if (!answer.hasAccess) return <FailedState title="Accès refusé" text={answer.message || "Vous n'avez pas accès à ce tableau de bord."} />;

  const stats = answer.statistics ?? {};
  return (
    <div className="space-y-6">
      <GreetingCard answer={answer} greeting={greeting(opened.hour)} />
      <div className="grid gap-4 sm:grid-cols-3">
        <StatCard title="Mes classes" value={stats.classroomCount ?? 0} icon={School} color="blue" />
        <StatCard title="Mes cours" value={stats.courseCount ?? 0} icon={Library} color="green" />
        <StatCard title="Heures / semaine" value={stats.totalWeeklyHours ?? 0} icon={Clock3} color="orange" />
      </div>
      <QuickLinks />
      <TodayCard answer={answer} clock={clock} />
    </div>
  );
}

export default TeacherDashboardPage;
