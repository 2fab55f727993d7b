import { useState } from 'react';
import { FormDialog } from '@/shared/list';
import { schoolToday } from '@/shared/format';
import { toast } from '@/shared/toast';
import { DateInput } from '@/shared/form';
import { Alert, Input, Label, Textarea } from '@/shared/ui';
import { useSaveExercise } from './exercises.queries';
import type { Exercise, ExerciseInput } from './exercises.types';

/** The form of a new exercise (today at the school, no due date), or of the exercise edited. */
export function exerciseForm(exercise: Exercise | null): ExerciseInput {
  if (!exercise) return { title: '', date: schoolToday(), dueDate: '', description: '' };
  return { title: exercise.title, date: exercise.date, dueDate: exercise.dueDate ?? '', description: exercise.description ?? '' };
}

export interface CreateExerciseDialogProps {
  courseId: string;
  classroomId: string;
  periodId: string;
  membershipId: string;
  /** The exercise edited, null for a new one; undefined keeps the dialog closed. */
  editing: Exercise | null | undefined;
  onClose: () => void;
}

/** Creates or edits an exercise of a class, course and period (also used by the summer courses). */
export function CreateExerciseDialog({ courseId, classroomId, periodId, membershipId, editing, onClose }: CreateExerciseDialogProps) {
  const [form, setForm] = useState<ExerciseInput>(() => exerciseForm(editing ?? null));
  const [opened, setOpened] = useState<Exercise | null | undefined>(undefined);
  const [check, setCheck] = useState<string | null>(null);
  const save = useSaveExercise({ courseId, classroomId, periodId, membershipId });
  // Reset at each opening, from the exercise or empty.
  if (editing !== opened) {
    setOpened(editing);
    if (editing !== undefined) {
      setForm(exerciseForm(editing));
      setCheck(null);
    }
  }
  const set = (change: Partial<ExerciseInput>) => setForm({ ...form, ...change });
  return (
    <FormDialog
      open={editing !== undefined}
      onOpenChange={(open) => !open && onClose()}
      title={editing ? "Modifier l'exercice" : 'Nouvel exercice'}
      submitLabel={editing ? 'Modifier' : 'Créer'}
      busyLabel="Enregistrement..."
      errorFallback="Erreur lors de la sauvegarde"
      onSubmit={async () => {
        const title = form.title.trim();
        if (!title) {
          setCheck('Le titre est requis');
          return false;
        }
        setCheck(null);
        await save.mutateAsync({ exerciseId: editing?.id, input: { ...form, title, description: form.description.trim() } });
        toast.success(editing ? 'Exercice modifié' : 'Exercice créé');
      }}
    >
      {check && <Alert variant="error">{check}</Alert>}
      <div className="space-y-1.5">
        <Label htmlFor="exercise-title">Titre *</Label>
        <Input id="exercise-title" value={form.title} placeholder="Ex: Exercice page 42" onChange={(e) => set({ title: e.target.value })} />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <div className="space-y-1.5">
          <Label htmlFor="exercise-date">Date</Label>
          <DateInput id="exercise-date" value={form.date} onValueChange={(typed) => set({ date: typed })} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="exercise-due">Date limite</Label>
          <DateInput id="exercise-due" value={form.dueDate} onValueChange={(typed) => set({ dueDate: typed })} />
        </div>
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="exercise-description">Description (optionnel)</Label>
        <Textarea id="exercise-description" value={form.description} placeholder="Description de l'exercice..." onChange={(e) => set({ description: e.target.value })} />
      </div>
    </FormDialog>
  );
}
