import { useMemo, useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { BarChart3, ClipboardList, Pencil, Plus, Trash2 } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { Alert, Badge, Button, Card, CardHeader, CardTitle, Skeletons, buttonClass, cn } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { ClassCourseSelector, useCurrentTeacherMembershipId } from '@/views/sessions';
import { assessmentsQuery, classPolicyQuery, useDeleteAssessment } from './assessments.queries';
import { CreateAssessmentDialog } from './CreateAssessmentDialog';
import { notesLabel } from './gradeRules';
import type { Assessment } from './grading.types';

/** The teacher's assessments of one class, course and period, grouped by category. */
export function TeacherAssessmentsPage() {
  usePageTitle('Évaluations');
  // The choice lives in the address, so that the grade sheet's back link returns to it.
  const [params, setParams] = useSearchParams();
  const classroomId = params.get('classroomId') ?? '';
  const courseId = params.get('courseId') ?? '';
  const chosenPeriod = params.get('periodId') ?? '';
  const choose = (next: Record<string, string>) => setParams(Object.fromEntries(Object.entries(next).filter(([, v]) => v)), { replace: true });

  const policy = useQuery(classPolicyQuery(classroomId));
  const periods = policy.data?.periods ?? [];
  const periodId = chosenPeriod || policy.data?.currentPeriodId || periods[0]?.id || '';
  const membershipId = useCurrentTeacherMembershipId();
  const [dialog, setDialog] = useState<{ assessment?: Assessment } | null>(null);

  return (
    <div className="space-y-4">
      <Card className="p-5">
        <ClassCourseSelector
          classroomId={classroomId}
          courseId={courseId}
          onClassroomChange={(id) => choose({ classroomId: id })}
          onCourseChange={(id) => choose({ classroomId, courseId: id, periodId: chosenPeriod })}
        />
      </Card>
      {classroomId &&
        (policy.isLoading ? (
          <Skeletons count={1} className="block h-16 rounded-lg" />
        ) : policy.isError || !policy.data ? (
          <Alert variant="warning" title="Politique de notation">
            Aucune politique de notation configurée pour cette classe. Contactez l'administration.
          </Alert>
        ) : (
          <>
            <div className="flex flex-wrap items-center justify-between gap-3">
              <div className="flex flex-wrap gap-2" role="group" aria-label="Périodes">
                {periods.map((p) => (
                  <Button key={p.id} size="sm" variant={p.id === periodId ? 'primary' : 'outline'} aria-pressed={p.id === periodId} onClick={() => choose({ classroomId, courseId, periodId: p.id })}>
                    {p.name}
                  </Button>
                ))}
              </div>
              {courseId && periodId && (
                <div className="flex gap-2">
                  <Button onClick={() => setDialog({})}>
                    <Plus aria-hidden /> Nouvelle évaluation
                  </Button>
                  <Link className={buttonClass('outline')} to={`/enseignant/evaluations/moyennes?${new URLSearchParams({ courseId, classroomId, periodId })}`}>
                    <BarChart3 aria-hidden /> Moyennes
                  </Link>
                </div>
              )}
            </div>
            {courseId && periodId && (
              <AssessmentList courseId={courseId} classroomId={classroomId} periodId={periodId} onEdit={(assessment) => setDialog({ assessment })} />
            )}
            {dialog && (
              <CreateAssessmentDialog
                open
                onOpenChange={(open) => !open && setDialog(null)}
                policy={policy.data.policy}
                courseId={courseId}
                classroomId={classroomId}
                periodId={periodId}
                membershipId={membershipId}
                assessment={dialog.assessment}
              />
            )}
          </>
        ))}
    </div>
  );
}

function AssessmentList({ courseId, classroomId, periodId, onEdit }: { courseId: string; classroomId: string; periodId: string; onEdit: (a: Assessment) => void }) {
  const query = useQuery(assessmentsQuery(courseId, classroomId, periodId));
  const remove = useDeleteAssessment({
    onSuccess: () => void toast.success('Évaluation supprimée'),
    onError: (error) => toastError(error, 'Erreur lors de la suppression'),
  });
  const groups = useMemo(() => {
    const byCategory = new Map<string, Assessment[]>();
    for (const a of query.data ?? []) byCategory.set(a.category.name, [...(byCategory.get(a.category.name) ?? []), a]);
    return [...byCategory.entries()];
  }, [query.data]);
  if (query.isLoading) return <Skeletons count={2} className="block h-24 rounded-lg" />;
  if (groups.length === 0) return <p className="rounded-lg border border-dashed border-slate-300 p-6 text-center text-slate-500">Aucune évaluation pour cette période.</p>;
  const back = new URLSearchParams({ classroomId, courseId, periodId }).toString();
  return (
    <div className="space-y-4">
      {groups.map(([category, items]) => (
        <Card key={category}>
          <CardHeader>
            <CardTitle className="flex items-center gap-2 text-base">
              <ClipboardList aria-hidden className="size-4 text-brand" /> {category}
            </CardTitle>
          </CardHeader>
          <ul className="divide-y divide-slate-100 px-6 pb-4">
            {items.map((a) => (
              <li key={a.id} className="flex flex-wrap items-center justify-between gap-3 py-3" data-testid="assessment-line">
                <div>
                  <p className="font-medium text-slate-900">{a.title}</p>
                  <p className="text-sm text-slate-500">
                    {a.date} • /{a.maxGrade}
                    {a.coefficient !== 1 && <> • Coeff. {a.coefficient}</>}
                  </p>
                </div>
                <div className="flex items-center gap-2">
                  <Badge variant="muted">{notesLabel(a.gradesCount)}</Badge>
                  <Link
                    className={cn(buttonClass('outline', 'sm'))}
                    to={`/enseignant/evaluations/${encodeURIComponent(a.id)}/notes?${new URLSearchParams({ title: a.title, maxGrade: String(a.maxGrade) })}&${back}`}
                  >
                    Saisir notes
                  </Link>
                  <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${a.title}`} onClick={() => onEdit(a)}>
                    <Pencil aria-hidden />
                  </Button>
                  <Button
                    size="icon-sm"
                    variant="ghost"
                    aria-label={`Supprimer ${a.title}`}
                    className="text-red-600 hover:bg-red-50"
                    onClick={() => window.confirm(`Supprimer l'évaluation "${a.title}" ?`) && remove.mutate(a.id)}
                  >
                    <Trash2 aria-hidden />
                  </Button>
                </div>
              </li>
            ))}
          </ul>
        </Card>
      ))}
    </div>
  );
}

export default TeacherAssessmentsPage;
