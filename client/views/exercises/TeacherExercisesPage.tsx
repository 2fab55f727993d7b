import { useState } from 'react';
import { Link } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent, buttonClass, cn } from '@/shared/ui';
import { ClassCourseSelector, TeacherSkeleton, useCurrentTeacherMembershipId } from '@/views/sessions';
import { CreateExerciseDialog } from './CreateExerciseDialog';
import { classPolicyQuery } from '@/views/grading';
import { exercisesQuery, useDeleteExercise } from './exercises.queries';
import { completionRate, defaultPeriod, isDue, shortDate } from './exerciseRules';
import type { Exercise } from './exercises.types';

function ExerciseCard({ exercise, onEdit, onDelete }: { exercise: Exercise; onEdit: () => void; onDelete: () => void }) {
  return (
    <Card data-testid="exercise-card">
      <CardContent className="flex items-start justify-between gap-4 p-4">
        <div className="min-w-0 space-y-1">
          <div className="font-semibold text-slate-900">{exercise.title}</div>
          {exercise.description && <p className="text-sm text-slate-600">{exercise.description}</p>}
          <div className="flex flex-wrap gap-3 text-xs text-slate-500">
            <span>{shortDate(exercise.date)}</span>
            {exercise.dueDate && <span className={cn(isDue(exercise.dueDate) && 'font-bold text-red-600')}>{shortDate(exercise.dueDate)}</span>}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-3">
          <div className="text-right">
            <div className="text-lg font-bold text-brand">{completionRate(exercise.completionCount, exercise.totalStudents)}%</div>
            <div className="text-xs text-slate-500">
              {exercise.completionCount}/{exercise.totalStudents}
            </div>
          </div>
          <Link className={buttonClass('outline', 'sm')} to={`/enseignant/exercices/${encodeURIComponent(exercise.id)}/suivi`}>
            Suivi
          </Link>
          <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${exercise.title}`} onClick={onEdit}>
            <Pencil />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${exercise.title}`} onClick={onDelete}>
            <Trash2 />
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}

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
                <ExerciseCard key={e.id} exercise={e} onEdit={() => setEditing(e)} onDelete={() => askDelete(e)} />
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
