import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { useTeacherSchool } from '@/core/context';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent } from '@/shared/ui';
import { FailedState, TeacherSkeleton } from '@/views/sessions';
import { CreateExerciseDialog, ExerciseCard, exercisesQuery, useDeleteExercise, type Exercise } from '@/views/exercises';
import { teacherSummerCoursesQuery } from './summer.queries';
import { SummerClassCourseSelector } from './SummerClassCourseSelector';
import { NO_SUMMER_COURSE } from './SummerTimetablePage';

/** The teacher's exercises of a summer class and course, filed under the summer period, with their completion rates. */
export function SummerExercisesPage() {
  usePageTitle('Exercices (Vacances)');
  const { selectedSchoolId } = useTeacherSchool();
  const courses = useQuery(teacherSummerCoursesQuery(selectedSchoolId));
  const [classroomId, setClassroomId] = useState('');
  const [courseId, setCourseId] = useState('');
  const [editing, setEditing] = useState<Exercise | null | undefined>(undefined);
  const periodId = courses.data?.period?.id ?? '';
  const membershipId = courses.data?.membership?.id ?? '';
  const exercises = useQuery(exercisesQuery(courseId, classroomId, periodId));
  const remove = useDeleteExercise();
  const chooseClass = (id: string) => {
    setClassroomId(id);
    setCourseId('');
  };
  const askDelete = (exercise: Exercise) => {
    if (!window.confirm(`Supprimer "${exercise.title}" ? Cette action est irreversible.`)) return;
    remove.mutate(exercise.id, {
      onSuccess: () => toast.success('Exercice supprime'),
      onError: (error) => toast.error(errorText(error, 'Erreur lors de la suppression')),
    });
  };

  if (courses.isError) return <FailedState title="Erreur" text="Impossible de charger les cours de vacances." />;
  if (courses.data && (!courses.data.hasSummerCourses || !courses.data.period))
    return (
      <Card>
        <CardContent className="py-10 text-center text-sm text-slate-600">{NO_SUMMER_COURSE}</CardContent>
      </Card>
    );
  return (
    <div className="space-y-6">
      <SummerClassCourseSelector classroomId={classroomId} courseId={courseId} onClassroomChange={chooseClass} onCourseChange={setCourseId} />
      {classroomId && courseId && periodId && (
        <div className="space-y-4">
          {membershipId && (
            <Button className="w-full" onClick={() => setEditing(null)}>
              <Plus /> Nouvel exercice
            </Button>
          )}
          {exercises.isLoading ? (
            <TeacherSkeleton className="h-20" count={2} />
          ) : exercises.isError ? (
            <FailedState title="Erreur" text={errorText(exercises.error, 'Erreur de chargement')} />
          ) : (exercises.data ?? []).length === 0 ? (
            <p className="text-sm text-slate-500">Aucun exercice pour les cours de vacances</p>
          ) : (
            <div className="space-y-3">
              {exercises.data!.map((e) => (
                <ExerciseCard
                  key={e.id}
                  exercise={e}
                  followUp={`/enseignant/vacances/exercices/${encodeURIComponent(e.id)}/suivi`}
                  onEdit={() => setEditing(e)}
                  onDelete={() => askDelete(e)}
                />
              ))}
            </div>
          )}
        </div>
      )}
      {periodId && membershipId && classroomId && courseId && (
        <CreateExerciseDialog courseId={courseId} classroomId={classroomId} periodId={periodId} membershipId={membershipId} editing={editing} onClose={() => setEditing(undefined)} />
      )}
    </div>
  );
}

export default SummerExercisesPage;
