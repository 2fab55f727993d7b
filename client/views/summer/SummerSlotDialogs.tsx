import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { coursesQuery, courseTeachersQuery } from '@/views/staff';
import { Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { Field } from '@/shared/form';
import { FormDialog } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { useCreateSummerSlot, useUpdateSummerSlot } from './summer.queries';
import { DAY_CHOICES, amountOrNull } from './summerRules';
import type { SummerCourseClassroom, SummerTimetableEntry } from './summer.types';

function Choice({ id, value, onChange, placeholder, options, disabled }: {
  id: string;
  value: string;
  onChange: (v: string) => void;
  placeholder: string;
  options: { value: string; label: string }[];
  disabled?: boolean;
}) {
  return (
    <Select value={value || undefined} onValueChange={onChange} disabled={disabled}>
      <SelectTrigger id={id} className="w-full">
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        {options.map((o) => (
          <SelectItem key={o.value} value={o.value}>
            {o.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

const blank = { classroomId: '', courseId: '', membershipId: '', day: '', startTime: '', endTime: '', rate: '' };

/** "Nouvelle affectation": a course, its teacher, a day and hours for one participating class. */
export function NewSummerSlotDialog({ open, onOpenChange, schoolId, periodId, classrooms, classroomId }: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  periodId: string;
  classrooms: SummerCourseClassroom[];
  /** The class chosen on the tab (shown read-only), or "" to choose here. */
  classroomId: string;
}) {
  const [form, setForm] = useState({ ...blank, classroomId });
  const courses = useQuery(coursesQuery(open));
  const teachers = useQuery({ ...courseTeachersQuery(schoolId, form.courseId), enabled: open && Boolean(form.courseId) });
  const create = useCreateSummerSlot(periodId);
  const set = (change: Partial<typeof form>) => setForm((f) => ({ ...f, ...change }));
  const target = classroomId || form.classroomId;
  const fixed = classrooms.find((c) => c.classroom.id === classroomId);
  const ready = Boolean(target && form.courseId && form.membershipId && form.day && form.startTime && form.endTime);
  const teacherList = teachers.data ?? [];
  const teacherPlaceholder = !form.courseId
    ? "Selectionnez d'abord une matiere"
    : !teachers.isLoading && teacherList.length === 0
      ? 'Aucun enseignant pour cette matiere'
      : 'Selectionner un enseignant';
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Nouvelle affectation"
      description="Ajouter un cours a l'emploi du temps des vacances"
      submitLabel="Creer l'affectation"
      cancelLabel="Annuler"
      errorFallback="Impossible de créer l'affectation."
      submitDisabled={!ready}
      onClosed={() => setForm({ ...blank, classroomId })}
      onSubmit={async () => {
        try {
          const rate = amountOrNull(form.rate);
          const answer = await create.mutateAsync({
            classroomId: target,
            courseId: form.courseId,
            membershipId: form.membershipId,
            dayOfWeek: Number(form.day),
            startTime: form.startTime,
            endTime: form.endTime,
            ...(rate === null ? {} : { hourlyRate: rate }),
          });
          if (answer?.message) toast.success(answer.message);
        } catch (error) {
          toastError(error);
          return false;
        }
      }}
    >
      <div className="grid gap-4">
        {fixed ? (
          <Field id="slot-classroom" label="Classe">
            <Input id="slot-classroom" value={fixed.classroom.fullName} readOnly />
          </Field>
        ) : (
          <Field id="slot-classroom" label="Classe *">
            <Choice
              id="slot-classroom"
              value={form.classroomId}
              onChange={(v) => set({ classroomId: v })}
              placeholder="Selectionner une classe"
              options={classrooms.map((c) => ({ value: c.classroom.id, label: c.classroom.fullName }))}
            />
          </Field>
        )}
        <Field id="slot-course" label="Matiere *">
          <Choice
            id="slot-course"
            value={form.courseId}
            onChange={(v) => set({ courseId: v, membershipId: '' })}
            placeholder="Selectionner une matiere"
            options={(courses.data ?? []).map((c) => ({ value: c.id, label: c.name }))}
          />
        </Field>
        <Field id="slot-teacher" label="Enseignant *">
          <Choice
            key={form.courseId}
            id="slot-teacher"
            value={form.membershipId}
            onChange={(v) => set({ membershipId: v })}
            placeholder={teacherPlaceholder}
            disabled={!form.courseId}
            options={teacherList.map((t) => ({ value: t.id, label: t.fullname }))}
          />
        </Field>
        <Field id="slot-day" label="Jour de la semaine *">
          <Choice id="slot-day" value={form.day} onChange={(v) => set({ day: v })} placeholder="Selectionner un jour" options={DAY_CHOICES} />
        </Field>
        <div className="grid grid-cols-2 gap-4">
          <Field id="slot-start" label="Heure de debut *">
            <Input id="slot-start" type="time" value={form.startTime} onChange={(e) => set({ startTime: e.target.value })} />
          </Field>
          <Field id="slot-end" label="Heure de fin *">
            <Input id="slot-end" type="time" value={form.endTime} onChange={(e) => set({ endTime: e.target.value })} />
          </Field>
        </div>
        <Field id="slot-rate" label="Tarif horaire (FCFA)">
          <Input id="slot-rate" type="number" min={0} placeholder="Optionnel" value={form.rate} onChange={(e) => set({ rate: e.target.value })} />
        </Field>
      </div>
    </FormDialog>
  );
}

/** "Modifier l'affectation": the hours and the hourly rate of a slot. */
export function EditSummerSlotDialog({ slot, periodId, onClose }: { slot: SummerTimetableEntry; periodId: string; onClose: () => void }) {
  const [form, setForm] = useState({
    startTime: (slot.startTime ?? '').slice(0, 5),
    endTime: (slot.endTime ?? '').slice(0, 5),
    rate: slot.hourlyRate == null ? '' : String(slot.hourlyRate),
  });
  const update = useUpdateSummerSlot(periodId);
  return (
    <FormDialog
      open
      onOpenChange={(open) => !open && onClose()}
      title="Modifier l'affectation"
      description={`${slot.course?.name ?? ''} — ${slot.teacher?.fullName ?? ''} (${slot.dayOfWeekLabel ?? ''})`}
      submitLabel="Enregistrer"
      busyLabel="..."
      cancelLabel="Annuler"
      errorFallback="Impossible de modifier l'affectation."
      submitDisabled={!form.startTime || !form.endTime}
      onSubmit={async () => {
        try {
          const answer = await update.mutateAsync({ id: slot.id, startTime: form.startTime, endTime: form.endTime, hourlyRate: amountOrNull(form.rate) });
          if (answer?.message) toast.success(answer.message);
        } catch (error) {
          toastError(error);
          return false;
        }
      }}
    >
      <div className="grid gap-4">
        <div className="grid grid-cols-2 gap-4">
          <Field id="edit-start" label="Heure de début">
            <Input id="edit-start" type="time" value={form.startTime} onChange={(e) => setForm({ ...form, startTime: e.target.value })} />
          </Field>
          <Field id="edit-end" label="Heure de fin">
            <Input id="edit-end" type="time" value={form.endTime} onChange={(e) => setForm({ ...form, endTime: e.target.value })} />
          </Field>
        </div>
        <Field id="edit-rate" label="Tarif horaire (FCFA)">
          <Input id="edit-rate" type="number" min={0} placeholder="Optionnel" value={form.rate} onChange={(e) => setForm({ ...form, rate: e.target.value })} />
        </Field>
      </div>
    </FormDialog>
  );
}
