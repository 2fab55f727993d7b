import { useState } from 'react';
import { useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { useTeacherSchool } from '@/core/context';
import { Alert, Button, Card, CardContent, Skeletons } from '@/shared/ui';
import { FailedState } from '@/views/sessions';
import { AssessmentList, CreateAssessmentDialog, classPolicyQuery, type Assessment, type AssessmentListWording } from '@/views/grading';
import { teacherSummerCoursesQuery } from './summer.queries';
import { SummerClassCourseSelector } from './SummerClassCourseSelector';
import { NO_SUMMER_COURSE } from './SummerTimetablePage';

const SUMMER_WORDING: AssessmentListWording = {
  base: '/enseignant/vacances/evaluations',
  empty: 'Aucune evaluation pour les cours de vacances.',
  deleted: 'Evaluation supprimee',
  confirm: (title) => `Supprimer l'evaluation "${title}" ?`,
};

/** The teacher's assessments of a summer class and course, filed under the summer period. */
export function SummerAssessmentsPage() {
  usePageTitle('Evaluations (Vacances)');
  const { selectedSchoolId } = useTeacherSchool();
  const courses = useQuery(teacherSummerCoursesQuery(selectedSchoolId));
  // The choice lives in the address, so that the grade sheet's back link returns to it.
  const [params, setParams] = useSearchParams();
  const classroomId = params.get('classroomId') ?? '';
  const courseId = params.get('courseId') ?? '';
  const choose = (next: Record<string, string>) => setParams(Object.fromEntries(Object.entries(next).filter(([, v]) => v)), { replace: true });
  const policy = useQuery(classPolicyQuery(classroomId));
  const [dialog, setDialog] = useState<{ assessment?: Assessment } | null>(null);

  if (courses.isError) return <FailedState title="Erreur" text="Impossible de charger les cours de vacances." />;
  const period = courses.data?.period ?? null;
  if (courses.data && (!courses.data.hasSummerCourses || !period))
    return (
      <Card>
        <CardContent className="py-10 text-center text-sm text-slate-600">{NO_SUMMER_COURSE}</CardContent>
      </Card>
    );
  const periodId = period?.id ?? '';
  const membershipId = courses.data?.membership?.id;
  return (
    <div className="space-y-4">
      <Card className="p-5">
        <SummerClassCourseSelector
          classroomId={classroomId}
          courseId={courseId}
          onClassroomChange={(id) => choose({ classroomId: id })}
          onCourseChange={(id) => choose({ classroomId, courseId: id })}
        />
      </Card>
      {classroomId &&
        (policy.isLoading ? (
          <Skeletons count={1} className="block h-16 rounded-lg" />
        ) : policy.isError || !policy.data ? (
          <Alert variant="warning" title="Politique de notation">
            Aucune politique de notation configuree pour cette classe. Contactez l'administration.
          </Alert>
        ) : (
          courseId &&
          periodId && (
            <>
              <div className="flex justify-end">
                <Button onClick={() => setDialog({})}>
                  <Plus aria-hidden /> Nouvelle evaluation
                </Button>
              </div>
              <AssessmentList courseId={courseId} classroomId={classroomId} periodId={periodId} wording={SUMMER_WORDING} onEdit={(assessment) => setDialog({ assessment })} />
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
          )
        ))}
    </div>
  );
}

export default SummerAssessmentsPage;
