import { useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { BarChart3, Plus } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { Alert, Button, Card, Skeletons, buttonClass } from '@/shared/ui';
import { ClassCourseSelector, useCurrentTeacherMembershipId } from '@/views/sessions';
import { classPolicyQuery } from './assessments.queries';
import { AssessmentList } from './AssessmentList';
import { CreateAssessmentDialog } from './CreateAssessmentDialog';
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

export default TeacherAssessmentsPage;
