import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { BookOpen, CheckCircle2, Clock, XCircle } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { useTeacherSchool } from '@/core/context';
import { FailedState, TeacherSkeleton } from '@/views/sessions';
import { StatCard } from '@/shared/StatCard';
import { Badge, Card, CardContent } from '@/shared/ui';
import { completedSummerSessionsQuery, teacherSummerCoursesQuery } from './summer.queries';
import { groupSessionsByDate, plural, summerDayHeading, summerPeriodText } from './summerRules';
import { NO_SUMMER_COURSE } from './SummerTimetablePage';
import type { CompletedSummerSession } from './summer.types';

/** The teacher's completed summer sessions over the whole summer period, with attendance totals. */
export function SummerSessionHistoryPage() {
  usePageTitle('Historique seances (Vacances)');
  const { selectedSchoolId } = useTeacherSchool();
  const courses = useQuery(teacherSummerCoursesQuery(selectedSchoolId));
  const period = courses.data?.period ?? null;
  const membershipId = courses.data?.membership?.id;
  const history = useQuery(completedSummerSessionsQuery(membershipId, period?.startDate, period?.endDate));

  if (courses.isLoading) return <TeacherSkeleton className="h-16" count={4} />;
  if (courses.isError || !courses.data) return <FailedState title="Erreur" text="Impossible de charger l'historique." />;
  if (!courses.data.hasSummerCourses || !period)
    return (
      <Card>
        <CardContent className="py-10 text-center text-sm text-slate-600">{NO_SUMMER_COURSE}</CardContent>
      </Card>
    );
  const stats = history.data?.statistics;
  return (
    <div className="space-y-6">
      <p className="rounded-lg border border-amber-200 bg-amber-50 px-4 py-2 text-sm text-amber-900">
        {summerPeriodText(period.startDate, period.endDate)}
      </p>
      {history.isLoading ? (
        <TeacherSkeleton className="h-16" count={4} />
      ) : history.isError ? (
        <FailedState title="Erreur" text="Impossible de charger l'historique." />
      ) : (
        <>
          {stats && (
            <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
              <StatCard title="Seances" value={stats.sessionCount} icon={BookOpen} color="blue" />
              <StatCard title="Heures" value={String(stats.totalHours).replace('.', ',')} icon={Clock} color="violet" />
              <StatCard title="Presences" value={stats.totalPresent + stats.totalLate} icon={CheckCircle2} color="green" />
              <StatCard title="Absences" value={stats.totalAbsent} icon={XCircle} color="red" />
            </div>
          )}
          {history.data && history.data.items.length === 0 && (
            <p className="py-8 text-center text-slate-500">Aucune seance pour cette periode.</p>
          )}
          {groupSessionsByDate(history.data?.items ?? []).map((group) => (
            <section key={group.date} className="space-y-2">
              <h2 className="text-sm font-semibold text-slate-500">{summerDayHeading(group.date)}</h2>
              {group.items.map((s) => (
                <SummerSessionCard key={s.id} session={s} />
              ))}
            </section>
          ))}
        </>
      )}
    </div>
  );
}

/** One completed summer session: times, course and class, present + late / total; a click shows the detail. */
function SummerSessionCard({ session }: { session: CompletedSummerSession }) {
  const [open, setOpen] = useState(false);
  const { present, late, absent, total } = session.attendance;
  return (
    <Card>
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)} className="w-full cursor-pointer text-left">
        <CardContent className="flex flex-wrap items-center justify-between gap-3 py-4">
          <div>
            <p className="text-sm font-semibold text-slate-900">
              {session.scheduledStartTime.slice(0, 5)} - {session.scheduledEndTime.slice(0, 5)} · {session.course?.name}
            </p>
            <p className="text-sm text-slate-600">{session.classroom?.fullName}</p>
          </div>
          <Badge variant="muted">
            {present + late}/{total}
          </Badge>
        </CardContent>
      </button>
      {open && (
        <CardContent className="space-y-2 border-t border-slate-100 pt-3 pb-4 text-sm">
          <p className="flex flex-wrap gap-3">
            <span className="text-emerald-700">{plural(present, 'present')}</span>
            {late > 0 && <span className="text-amber-700">{plural(late, 'retard')}</span>}
            {absent > 0 && <span className="text-red-700">{plural(absent, 'absent')}</span>}
          </p>
          {session.lessonContent && (
            <div className="rounded-md bg-slate-50 p-3">
              <p className="font-medium text-slate-800">Notions abordees</p>
              <p className="whitespace-pre-line text-slate-600">{session.lessonContent}</p>
            </div>
          )}
        </CardContent>
      )}
    </Card>
  );
}
