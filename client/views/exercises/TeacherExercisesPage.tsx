import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button } from '@/shared/ui';
import { ClassCourseSelector, TeacherSkeleton, useCurrentTeacherMembershipId } from '@/views/sessions';
import { CreateExerciseDialog } from './CreateExerciseDialog';
import { classPolicyQuery } from '@/views/grading';
import { exercisesQuery, useDeleteExercise } from './exercises.queries';
import { defaultPeriod } from './exerciseRules';
import { ExerciseCard } from './ExerciseCard';
import type { Exercise } from './exercises.types';

/** The teacher's exercises of one class, course and grading period, with their completion rates. */
export function TeacherExercisesPage() {
  usePageTitle('Exercices');
  const membershipId = useCurrentTeacherMembershipId();
  const [classroomId, setClassroomId] = useState('');
  const [courseId, setCourseId] = useState('');
  const [chosenPeriod, setChosenPeriod] = useState<{ policy: unknown; id: string } | null>(null);
  const [editing, setEditing] = useState<Exercise | null | undefined>(undefined);
  const policy = useQuery(classPolicyQuery(classroomId));
  // The chosen period follows each new policy answer (its current period, else the first).
  const periodId = chosenPeriod && chosenPeriod.policy === policy.data ? chosenPeriod.id : defaultPeriod(policy.data);
  const periods = policy.data?.periods ?? [];
  const exercises = useQuery(exercisesQuery(courseId, classroomId, periodId));
  const remove = useDeleteExercise();
  const chooseClass = (id: string) => {
    setClassroomId(id);
    setCourseId('');
    setChosenPeriod(null);
  };
  const askDelete = (exercise: Exercise) => {
    if (!window.confirm(`Supprimer "${exercise.title}" ? Cette action est irréversible.`)) return;
    remove.mutate(exercise.id, {
      onSuccess: () => toast.success('Exercice supprimé'),
      onError: (error) => toast.error(errorText(error, 'Erreur lors de la suppression')),
    });
  };
  return (
    <div className="space-y-6">
      <h1 className="text-2xl font-bold text-slate-900">Exercices</h1>
      <ClassCourseSelector classroomId={classroomId} courseId={courseId} onClassroomChange={chooseClass} onCourseChange={setCourseId} />
      {classroomId && courseId && (
        <div className="space-y-4">
          <div className="flex flex-wrap items-center justify-between gap-3">
            <div className="flex flex-wrap gap-2">
              {periods.length > 1 &&
                periods.map((p) => (
                  <Button key={p.id} size="sm" variant={p.id === periodId ? 'primary' : 'outline'} onClick={() => setChosenPeriod({ policy: policy.data, id: p.id })}>
                    {p.name}
                  </Button>
                ))}
            </div>
            {periodId && membershipId && (
              <Button onClick={() => setEditing(null)}>
                <Plus /> Nouvel exercice
              </Button>
            )}
          </div>
          {exercises.isLoading ? (
            <TeacherSkeleton className="h-20" count={2} />
          ) : (exercises.data ?? []).length === 0 ? (
            <p className="text-sm text-slate-500">Aucun exercice pour cette période</p>
          ) : (
            <div className="space-y-3">
              {exercises.data!.map((e) => (
                <ExerciseCard key={e.id} exercise={e} followUp={`/enseignant/exercices/${encodeURIComponent(e.id)}/suivi`} onEdit={() => setEditing(e)} onDelete={() => askDelete(e)} />
              ))}
            </div>
          )}
        </div>
      )}
      {periodId && membershipId && (
        <CreateExerciseDialog
          courseId={courseId}
          classroomId={classroomId}
          periodId={periodId}
          membershipId={membershipId}
          editing={editing}
          onClose={() => setEditing(undefined)}
        />
      )}
    </div>
  );
}
