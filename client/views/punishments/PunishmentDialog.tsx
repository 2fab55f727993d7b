import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { FormDialog } from '@/shared/list';
import { toast } from '@/shared/toast';
import { DateInput } from '@/shared/form';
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

export function PunishmentDialog({ classroomId, membershipId, editing, onClose }: PunishmentDialogProps) {
  const [form, setForm] = useState<PunishmentForm>(() => punishmentForm(editing ?? null));
  const [opened, setOpened] = useState<Punishment | null | undefined>(undefined);
  const [check, setCheck] = useState<string | null>(null);
  const roster = useQuery({ ...classroomStudentsQuery(classroomId), enabled: editing === null });
  const write = usePunishmentWrite(classroomId, membershipId);
  // Reset at each opening, from the punishment or empty.
  if (editing !== opened) {
    setOpened(editing);
    if (editing !== undefined) {
      setForm(punishmentForm(editing));
      setCheck(null);
    }
  }
  const set = (change: Partial<PunishmentForm>) => setForm({ ...form, ...change });
  return (
    <FormDialog
      open={editing !== undefined}
      onOpenChange={(open) => !open && onClose()}
      title={editing ? 'Modifier la punition' : 'Nouvelle punition'}
      submitLabel={editing ? 'Modifier' : 'Enregistrer'}
      busyLabel="Enregistrement..."
      errorFallback="Erreur lors de la sauvegarde"
      onSubmit={async () => {
        const failure = punishmentFormError(form, !editing);
        setCheck(failure);
        if (failure) return false;
        if (editing) await write.mutateAsync({ kind: 'edit', punishmentId: editing.id, body: editBody(form) });
        else await write.mutateAsync({ kind: 'create', body: createBody(form, classroomId, membershipId) });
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
          <Select value={form.studentId || undefined} onValueChange={(studentId) => set({ studentId })}>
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
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="punishment-type">Type *</Label>
        <Select value={form.type} onValueChange={(type) => set({ type: type as PunishmentType })}>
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
      </div>
      {form.type === 'detention' && (
        <div className="space-y-1.5">
          <Label htmlFor="punishment-points">Points à retenir (optionnel)</Label>
          <Input id="punishment-points" type="number" min={0} placeholder="Ex: 5" value={form.points} onChange={(e) => set({ points: e.target.value })} />
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="punishment-reason">Motif *</Label>
        <Input id="punishment-reason" placeholder="Ex: Bavardage en classe" value={form.reason} onChange={(e) => set({ reason: e.target.value })} />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <div className="space-y-1.5">
          <Label htmlFor="punishment-date">Date</Label>
          <DateInput id="punishment-date" value={form.date} onValueChange={(typed) => set({ date: typed })} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="punishment-due">Date limite</Label>
          <DateInput id="punishment-due" value={form.dueDate} onValueChange={(typed) => set({ dueDate: typed })} />
        </div>
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="punishment-description">Description (optionnel)</Label>
        <Textarea id="punishment-description" placeholder="Détails supplémentaires..." value={form.description} onChange={(e) => set({ description: e.target.value })} />
      </div>
    </FormDialog>
  );
}
