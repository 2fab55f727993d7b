import { useMemo } from 'react';
import { Link, useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { ArrowDown, ArrowLeft, ArrowUp, Sigma, Users } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { StatCard } from '@/shared/StatCard';
import { Alert, Badge, Card, CardHeader, CardTitle, Skeletons } from '@/shared/ui';
import { averagesQuery } from './assessments.queries';
import { averageTone, notesLabel, rankStudents, twoDecimals } from './gradeRules';

const TONE_BADGE = { none: 'muted', pass: 'success', fail: 'danger' } as const;

/** The period averages of a class in a course, ranked. */
export function AveragesPage() {
  usePageTitle('Moyennes');
  const [params] = useSearchParams();
  const courseId = params.get('courseId') ?? '';
  const classroomId = params.get('classroomId') ?? '';
  const periodId = params.get('periodId') ?? '';
  const query = useQuery(averagesQuery(courseId, classroomId, periodId));
  const ranked = useMemo(() => rankStudents(query.data?.students ?? []), [query.data?.students]);
  const back = `/enseignant/evaluations?${new URLSearchParams({ classroomId, courseId, periodId })}`;

  if (query.isError) return <Alert variant="error" title="Erreur">Impossible de charger les moyennes.</Alert>;
  if (!query.data)
    return (
      <div className="space-y-3" aria-busy="true">
        <Skeletons count={1} className="block h-16 rounded-lg" />
        <Skeletons count={4} className="block h-12 rounded-lg" />
      </div>
    );
  const { policy, statistics } = query.data;
  return (
    <div className="space-y-4">
      <div className="flex items-center gap-3">
        <Link to={back} aria-label="Retour aux évaluations" className="rounded-md p-2 hover:bg-slate-100">
          <ArrowLeft aria-hidden className="size-5" />
        </Link>
        <div>
          <h1 className="text-xl font-semibold text-slate-900">Moyennes des élèves</h1>
          <p className="text-sm text-slate-600">
            {policy.name}
            {policy.passingGrade != null && <> • Moyenne requise : {policy.passingGrade}</>}
          </p>
        </div>
      </div>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <StatCard title="Moyenne" value={twoDecimals(statistics.classAverage)} icon={Sigma} color="blue" />
        <StatCard title="Plus haute" value={twoDecimals(statistics.highest)} icon={ArrowUp} color="green" />
        <StatCard title="Plus basse" value={twoDecimals(statistics.lowest)} icon={ArrowDown} color="red" />
        <StatCard title="Notés" value={`${statistics.gradedStudents}/${statistics.totalStudents}`} icon={Users} color="violet" />
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Classement des élèves</CardTitle>
        </CardHeader>
        <ol className="divide-y divide-slate-100 px-6 pb-4">
          {ranked.map((s) => (
            <li key={s.studentId} className="flex items-center justify-between gap-3 py-2.5" data-testid="ranking-line">
              <div className="flex items-center gap-3">
                <span className="w-8 text-center font-semibold text-slate-500" data-testid="rank">
                  {s.rank ?? '—'}
                </span>
                <span className="font-medium text-slate-900">
                  {s.lastname} {s.firstname}
                </span>
                <span className="text-sm text-slate-500">{notesLabel(s.gradesCount)}</span>
              </div>
              <Badge variant={TONE_BADGE[averageTone(s.average, policy.passingGrade)]} data-testid="average">
                {twoDecimals(s.average)}
              </Badge>
            </li>
          ))}
        </ol>
      </Card>
    </div>
  );
}

export default AveragesPage;
