import { useMemo } from 'react';
import { usePageTitle } from '@/core/navigation/titleStore';
import { Skeleton } from '../Skeleton';
import { useTeacherDashboard } from '../teacher.queries';
import { teacherSubjects } from '../teacherRules';
import { SubjectCard } from './SubjectCard';

/** One card per subject the teacher teaches. A failed request shows the empty state. */
export function TeacherCoursesPage() {
  usePageTitle('Mes matières');
  const { data: answer, isLoading } = useTeacherDashboard();
  const subjects = useMemo(() => teacherSubjects(answer?.timetable ?? []), [answer?.timetable]);
  if (isLoading && !answer) return <Skeleton className="h-40" count={3} />;
  return (
    <div className="space-y-4">
      <p className="text-sm font-medium text-slate-600">
        {subjects.length === 0 ? 'Aucune matière attribuée' : `${subjects.length} matière${subjects.length > 1 ? 's' : ''}`}
      </p>
      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
        {subjects.map((item) => (
          <SubjectCard key={item.id} item={item} />
        ))}
      </div>
    </div>
  );
}

export default TeacherCoursesPage;
