import { useState } from 'react';
import { FormDialog } from '@/shared/list';
import { DateInput } from '@/shared/form';
import { Alert, Input, Textarea } from '@/shared/ui';
import { schoolToday } from '@/shared/format';
import { toast } from '@/shared/toast';
import { useSaveExtraSession } from './requests.queries';
import { classesOfTimetable, coursesOfClass, extraSessionFormError, hhmm, type ExtraSessionForm, type WeekSlot } from './requestRules';
import { RequestField, RequestSelect } from './FormParts';
import type { ExtraSessionRequest } from './requests.types';

/** The form of a new request, or of the request edited. */
export function extraSessionForm(request: ExtraSessionRequest | null): ExtraSessionForm {
  if (!request) {
    return { type: 'rattrapage', classroomId: '', courseId: '', proposedDate: schoolToday(), startTime: '08:00', endTime: '10:00', reason: '', description: '' };
  }
  return {
    type: request.type,
    classroomId: request.classroom?.id ?? '',
    courseId: request.course?.id ?? '',
    proposedDate: request.proposedDate,
    startTime: hhmm(request.startTime),
    endTime: hhmm(request.endTime),
    reason: request.reason,
    description: request.description ?? '',
  };
}

const TYPES = [
  { value: 'rattrapage', label: 'Rattrapage' },
  { value: 'td', label: 'Travaux dirigés' },
];

export interface ExtraSessionDialogProps {
  membershipId: string;
  slots: WeekSlot[];
  /** The request edited, null for a new one; undefined keeps the dialog closed. */
  editing: ExtraSessionRequest | null | undefined;
  form: ExtraSessionForm;
  onFormChange: (form: ExtraSessionForm) => void;
  onClose: () => void;
}

export function ExtraSessionDialog({ membershipId, slots, editing, form, onFormChange, onClose }: ExtraSessionDialogProps) {
  const [check, setCheck] = useState<string | null>(null);
  const save = useSaveExtraSession(membershipId);
  const set = (change: Partial<ExtraSessionForm>) => onFormChange({ ...form, ...change });
  const classes = classesOfTimetable(slots).map((c) => ({ value: c.id, label: c.fullName }));
  const courses = coursesOfClass(slots, form.classroomId).map((c) => ({ value: c.id, label: c.name }));
  return (
    <FormDialog
      open={editing !== undefined}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setCheck(null)}
      title={editing ? 'Modifier la demande' : 'Nouvelle demande'}
      submitLabel={editing ? 'Modifier' : 'Envoyer'}
      busyLabel="Envoi..."
      errorFallback="Erreur lors de la sauvegarde"
      onSubmit={async () => {
        const failure = extraSessionFormError(form);
        setCheck(failure);
        if (failure) return false;
        const { description, reason, ...rest } = form;
        await save.mutateAsync({ requestId: editing?.id, input: { ...rest, reason: reason.trim(), description: description.trim() || null } });
        toast.success(editing ? 'Demande modifiée' : 'Demande envoyée');
      }}
    >
      {check && <Alert variant="error">{check}</Alert>}
      <RequestField id="extra-type" label="Type *">
        <RequestSelect id="extra-type" value={form.type} onChange={(type) => set({ type: type as ExtraSessionForm['type'] })} placeholder="Type" options={TYPES} />
      </RequestField>
      <div className="grid gap-4 sm:grid-cols-2">
        <RequestField id="extra-class" label="Classe *">
          <RequestSelect id="extra-class" value={form.classroomId} onChange={(classroomId) => set({ classroomId, courseId: '' })} placeholder="Classe" options={classes} />
        </RequestField>
        <RequestField id="extra-course" label="Matière *">
          <RequestSelect id="extra-course" value={form.courseId} onChange={(courseId) => set({ courseId })} placeholder="Matière" options={courses} />
        </RequestField>
      </div>
      <div className="grid gap-4 sm:grid-cols-3">
        <RequestField id="extra-date" label="Date *">
          <DateInput id="extra-date" value={form.proposedDate} onValueChange={(typed) => set({ proposedDate: typed })} />
        </RequestField>
        <RequestField id="extra-start" label="Début *">
          <Input id="extra-start" type="time" value={form.startTime} onChange={(e) => set({ startTime: e.target.value })} />
        </RequestField>
        <RequestField id="extra-end" label="Fin *">
          <Input id="extra-end" type="time" value={form.endTime} onChange={(e) => set({ endTime: e.target.value })} />
        </RequestField>
      </div>
      <RequestField id="extra-reason" label="Motif *">
        <Input id="extra-reason" value={form.reason} onChange={(e) => set({ reason: e.target.value })} placeholder="Ex: Rattraper le cours du 15 avril" />
      </RequestField>
      <RequestField id="extra-description" label="Description (optionnel)">
        <Textarea id="extra-description" value={form.description} onChange={(e) => set({ description: e.target.value })} placeholder="Détails supplémentaires..." />
      </RequestField>
    </FormDialog>
  );
}
