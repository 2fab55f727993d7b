import { useMemo } from 'react';
import { usePageTitle } from '@/core/navigation/titleStore';
import { Skeleton } from '../Skeleton';
import { useTeacherDashboard } from '../teacher.queries';
import { teacherClasses } from '../teacherRules';
import { ClassCard } from './ClassCard';

/** One card per class the teacher teaches. A failed request shows the empty state. */
export function TeacherClassesPage() {
  usePageTitle('Mes classes');
  const { data: answer, isLoading } = useTeacherDashboard();
  const classes = useMemo(() => teacherClasses(answer?.timetable ?? []), [answer?.timetable]);
  if (isLoading && !answer) return <Skeleton className="h-40" count={3} />;
  return (
    <div className="space-y-4">
      <p className="text-sm font-medium text-slate-600">
        {classes.length === 0 ? 'Aucune classe attribuée' : `${classes.length} classe${classes.length > 1 ? 's' : ''}`}
      </p>
      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
        {classes.map((item) => (
          <ClassCard key={item.id} item={item} />
        ))}
      </div>
    </div>
  );
}

export default TeacherClassesPage;
