import { useEffect, useState } from 'react';
import { FormDialog } from '@/shared/list';
import { DateInput, Field } from '@/shared/form';
import { schoolToday } from '@/shared/format';
import { Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { useSaveAssessment } from './assessments.queries';
import type { Assessment, AssessmentCategory, ClassPolicyContext } from './grading.types';

export interface CreateAssessmentDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  policy: ClassPolicyContext['policy'];
  courseId: string;
  classroomId: string;
  periodId: string;
  membershipId: string | undefined;
  /** The assessment being edited; none for a new one. */
  assessment?: Assessment;
  /** Called after a successful save (the lists are refreshed by the write itself). */
  onSaved?: () => void;
}

interface Draft {
  categoryId: string;
  title: string;
  date: string;
  maxGrade: string;
  coefficient: string;
  description: string;
}

const defaults = (c: AssessmentCategory | undefined) => ({ maxGrade: String(c?.defaultMaxGrade || 20), coefficient: String(c?.defaultCoefficient || 1) });

function initialDraft(policy: ClassPolicyContext['policy'], assessment?: Assessment): Draft {
  if (assessment)
    return {
      categoryId: assessment.category.id,
      title: assessment.title,
      date: assessment.date,
      maxGrade: String(assessment.maxGrade),
      coefficient: String(assessment.coefficient),
      description: assessment.description ?? '',
    };
  const first = policy.categories[0];
  return { categoryId: first?.id ?? '', title: '', date: schoolToday(), ...defaults(first), description: '' };
}

const decimal = (text: string) => (text.trim() === '' ? null : Number(text));

/** Creates or edits an assessment of a class, course and period in a category of the class's policy. */
export function CreateAssessmentDialog({ open, onOpenChange, policy, courseId, classroomId, periodId, membershipId, assessment, onSaved }: CreateAssessmentDialogProps) {
  const [draft, setDraft] = useState<Draft>(() => initialDraft(policy, assessment));
  const [titleError, setTitleError] = useState<string>();
  const [numberError, setNumberError] = useState<string>();
  const save = useSaveAssessment();
  // Every opening starts from the edited assessment, or from an empty new one.
  useEffect(() => {
    if (!open) return;
    setDraft(initialDraft(policy, assessment));
    setTitleError(undefined);
    setNumberError(undefined);
  }, [open, policy, assessment]);

  const set = (change: Partial<Draft>) => setDraft((d) => ({ ...d, ...change }));
  const chooseCategory = (categoryId: string) => {
    if (assessment) return set({ categoryId });
    set({ categoryId, ...defaults(policy.categories.find((c) => c.id === categoryId)) });
  };

  const submit = async () => {
    const title = draft.title.trim();
    const maxGrade = decimal(draft.maxGrade);
    const coefficient = decimal(draft.coefficient);
    setTitleError(title ? undefined : 'Le titre est requis');
    const badNumbers = maxGrade == null || !(maxGrade > 0) || coefficient == null || !(coefficient >= 0);
    setNumberError(badNumbers ? 'La note max doit être supérieure à 0 et le coefficient positif.' : undefined);
    if (!title || badNumbers) return false;
    const description = draft.description.trim();
    const body = { title, date: draft.date, maxGrade, coefficient, categoryId: draft.categoryId };
    if (assessment) await save.mutateAsync({ id: assessment.id, body: { ...body, description: description || null } });
    else await save.mutateAsync({ body: { ...body, ...(description ? { description } : {}), courseId, classroomId, periodId, membershipId } });
    toast.success(assessment ? 'Évaluation modifiée' : 'Évaluation créée');
    onSaved?.();
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title={assessment ? "Modifier l'évaluation" : 'Nouvelle évaluation'}
      submitLabel={assessment ? 'Modifier' : 'Créer'}
      busyLabel="Enregistrement..."
      errorFallback="Erreur lors de l'enregistrement"
      onSubmit={submit}
    >
      <Field id="assessment-category" label="Catégorie">
        <Select value={draft.categoryId || undefined} onValueChange={chooseCategory}>
          <SelectTrigger id="assessment-category">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {policy.categories.map((c) => (
              <SelectItem key={c.id} value={c.id!}>
                {c.name}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </Field>
      <Field id="assessment-title" label="Titre" required error={titleError}>
        <Input id="assessment-title" value={draft.title} placeholder="Ex: Interrogation chapitre 3" onChange={(e) => set({ title: e.target.value })} />
      </Field>
      <Field id="assessment-date" label="Date">
        <DateInput id="assessment-date" value={draft.date} onValueChange={(typed) => set({ date: typed })} />
      </Field>
      <div className="grid grid-cols-2 gap-3">
        <Field id="assessment-max" label="Note max" error={numberError}>
          <Input id="assessment-max" type="number" min={0} step={0.5} value={draft.maxGrade} onChange={(e) => set({ maxGrade: e.target.value })} />
        </Field>
        <Field id="assessment-coefficient" label="Coefficient">
          <Input id="assessment-coefficient" type="number" min={0} step={0.5} value={draft.coefficient} onChange={(e) => set({ coefficient: e.target.value })} />
        </Field>
      </div>
      <Field id="assessment-description" label="Description (optionnel)">
        <Textarea id="assessment-description" rows={3} value={draft.description} placeholder="Description de l'évaluation..." onChange={(e) => set({ description: e.target.value })} />
      </Field>
    </FormDialog>
  );
}
