import { useState } from 'react';
import { FormDialog } from '@/shared/list';
import { DateInput } from '@/shared/form';
import { Alert, Input, Textarea } from '@/shared/ui';
import { schoolToday } from '@/shared/format';
import { toast } from '@/shared/toast';
import { useSaveCancellation } from './requests.queries';
import { cancellationFormError, hhmm, slotsOfDate, type CancellationForm, type WeekSlot } from './requestRules';
import { RequestField, RequestSelect } from './FormParts';
import type { SessionCancellationRequest } from './requests.types';

export function cancellationForm(request: SessionCancellationRequest | null): CancellationForm {
  if (!request) return { sessionDate: schoolToday(), timetableId: '', reason: '', description: '' };
  return { sessionDate: request.sessionDate, timetableId: request.timetableId, reason: request.reason, description: request.description ?? '' };
}

/** "Maths · 6e A (08:00 - 10:00)". */
export function slotLabel(slot: WeekSlot): string {
  return `${slot.course?.name ?? ''} · ${slot.classroom?.fullName ?? ''} (${hhmm(slot.startTime)} - ${hhmm(slot.endTime)})`;
}

export interface CancellationDialogProps {
  membershipId: string;
  slots: WeekSlot[];
  editing: SessionCancellationRequest | null | undefined;
  form: CancellationForm;
  onFormChange: (form: CancellationForm) => void;
  onClose: () => void;
}

export function CancellationDialog({ membershipId, slots, editing, form, onFormChange, onClose }: CancellationDialogProps) {
  const [check, setCheck] = useState<string | null>(null);
  const save = useSaveCancellation(membershipId);
  const today = schoolToday();
  const daySlots = slotsOfDate(slots, form.sessionDate);
  const set = (change: Partial<CancellationForm>) => onFormChange({ ...form, ...change });
  const changeDate = (sessionDate: string) => {
    // A slot of another weekday is no longer offered: the choice is emptied.
    const kept = slotsOfDate(slots, sessionDate).some((s) => s.id === form.timetableId);
    set({ sessionDate, timetableId: kept ? form.timetableId : '' });
  };
  return (
    <FormDialog
      open={editing !== undefined}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setCheck(null)}
      title={editing ? 'Modifier la demande' : "Demander l'annulation d'une séance"}
      submitLabel={editing ? 'Modifier' : 'Envoyer'}
      busyLabel="Envoi..."
      errorFallback="Erreur lors de la sauvegarde"
      onSubmit={async () => {
        const failure = cancellationFormError(form, today);
        setCheck(failure);
        if (failure) return false;
        const { description, reason, ...rest } = form;
        await save.mutateAsync({ requestId: editing?.id, input: { ...rest, reason: reason.trim(), description: description.trim() || null } });
        toast.success(editing ? 'Demande modifiée' : 'Demande envoyée');
      }}
    >
      {check && <Alert variant="error">{check}</Alert>}
      <RequestField id="cancel-date" label="Date *">
        <DateInput id="cancel-date" min={today} value={form.sessionDate} onValueChange={changeDate} />
      </RequestField>
      <RequestField id="cancel-slot" label="Séance à annuler *">
        {form.sessionDate && daySlots.length === 0 ? (
          <p className="text-sm text-slate-500">Aucune séance planifiée ce jour-là.</p>
        ) : (
          <RequestSelect
            id="cancel-slot"
            value={form.timetableId}
            onChange={(timetableId) => set({ timetableId })}
            placeholder="Sélectionner la séance"
            options={daySlots.map((s) => ({ value: s.id, label: slotLabel(s) }))}
          />
        )}
      </RequestField>
      <RequestField id="cancel-reason" label="Motif *">
        <Input id="cancel-reason" value={form.reason} onChange={(e) => set({ reason: e.target.value })} placeholder="Ex: Indisponibilité pour raison médicale" />
      </RequestField>
      <RequestField id="cancel-description" label="Détails (optionnel)">
        <Textarea id="cancel-description" value={form.description} onChange={(e) => set({ description: e.target.value })} placeholder="Précisions supplémentaires..." />
      </RequestField>
    </FormDialog>
  );
}
