import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { FormDialog } from '@/shared/list';
import { toast } from '@/shared/toast';
import { DateInput, useZodForm } from '@/shared/form';
import { Alert, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from '@/shared/ui';
import { classroomStudentsQuery } from '@/views/sessions';
import { usePunishmentWrite } from './punishments.queries';
import { createBody, editBody, PUNISHMENT_TYPES, punishmentForm, punishmentFormError } from './punishmentRules';
import type { Punishment, PunishmentForm, PunishmentType } from './punishments.types';

export interface PunishmentDialogProps {
  classroomId: string;
  membershipId: string;
  /** The punishment edited, null for a new one; undefined keeps the dialog closed. */
  editing: Punishment | null | undefined;
  onClose: () => void;
}

/** Opens with the punishment's values (or empty) each time: the form inside starts again at every opening. */
export function PunishmentDialog(props: PunishmentDialogProps) {
  const [opened, setOpened] = useState<Punishment | null | undefined>(undefined);
  const [openings, setOpenings] = useState(0);
  if (props.editing !== opened) {
    setOpened(props.editing);
    if (props.editing !== undefined) setOpenings(openings + 1);
  }
  return <PunishmentFormDialog key={openings} {...props} />;
}

const punishmentSchema = z.object({
  studentId: z.string(),
  type: z.enum(PUNISHMENT_TYPES.map((t) => t.value) as [PunishmentType, ...PunishmentType[]]),
  points: z.string(),
  reason: z.string(),
  date: z.string(),
  dueDate: z.string(),
  description: z.string(),
});

function PunishmentFormDialog({ classroomId, membershipId, editing, onClose }: PunishmentDialogProps) {
  const form = useZodForm<PunishmentForm>(punishmentSchema, punishmentForm(editing ?? null));
  const { control, register } = form;
  const [check, setCheck] = useState<string | null>(null);
  const roster = useQuery({ ...classroomStudentsQuery(classroomId), enabled: editing === null });
  const write = usePunishmentWrite(classroomId, membershipId);
  const type = form.watch('type');
  return (
    <FormDialog
      open={editing !== undefined}
      onOpenChange={(open) => !open && onClose()}
      title={editing ? 'Modifier la punition' : 'Nouvelle punition'}
      submitLabel={editing ? 'Modifier' : 'Enregistrer'}
      busyLabel="Enregistrement..."
      errorFallback="Erreur lors de la sauvegarde"
      onSubmit={async () => {
        const values = form.getValues();
        const failure = punishmentFormError(values, !editing);
        setCheck(failure);
        if (failure) return false;
        if (editing) await write.mutateAsync({ kind: 'edit', punishmentId: editing.id, body: editBody(values) });
        else await write.mutateAsync({ kind: 'create', body: createBody(values, classroomId, membershipId) });
        toast.success(editing ? 'Punition modifiée' : 'Punition enregistrée');
      }}
    >
      {check && <Alert variant="error">{check}</Alert>}
      {editing ? (
        <div className="space-y-1.5">
          <Label htmlFor="punishment-student">Élève</Label>
          <Input id="punishment-student" value={`${editing.student.lastname} ${editing.student.firstname}`} disabled readOnly />
        </div>
      ) : (
        <div className="space-y-1.5">
          <Label htmlFor="punishment-student">Élève *</Label>
          <Controller
            control={control}
            name="studentId"
            render={({ field }) => (
              <Select value={field.value || undefined} onValueChange={field.onChange}>
                <SelectTrigger id="punishment-student">
                  <SelectValue placeholder="Sélectionner un élève" />
                </SelectTrigger>
                <SelectContent>
                  {(roster.data ?? []).map((s) => (
                    <SelectItem key={s.id} value={s.id}>
                      {s.lastname} {s.firstname}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            )}
          />
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="punishment-type">Type *</Label>
        <Controller
          control={control}
          name="type"
          render={({ field }) => (
            <Select value={field.value} onValueChange={field.onChange}>
              <SelectTrigger id="punishment-type">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {PUNISHMENT_TYPES.map((t) => (
                  <SelectItem key={t.value} value={t.value}>
                    {t.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          )}
        />
      </div>
      {type === 'detention' && (
        <div className="space-y-1.5">
          <Label htmlFor="punishment-points">Points à retenir (optionnel)</Label>
          <Input id="punishment-points" type="number" min={0} placeholder="Ex: 5" {...register('points')} />
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="punishment-reason">Motif *</Label>
        <Input id="punishment-reason" placeholder="Ex: Bavardage en classe" {...register('reason')} />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <div className="space-y-1.5">
          <Label htmlFor="punishment-date">Date</Label>
          <Controller control={control} name="date" render={({ field }) => <DateInput id="punishment-date" value={field.value} onValueChange={field.onChange} />} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="punishment-due">Date limite</Label>
          <Controller control={control} name="dueDate" render={({ field }) => <DateInput id="punishment-due" value={field.value} onValueChange={field.onChange} />} />
        </div>
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="punishment-description">Description (optionnel)</Label>
        <Textarea id="punishment-description" placeholder="Détails supplémentaires..." {...register('description')} />
      </div>
    </FormDialog>
  );
}
