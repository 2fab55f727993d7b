import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Checkbox, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { FormDialog, errorText } from '@/shared/list';
import { ClassroomSelect } from '@/shared/ClassroomSelect';
import { classroomGroupsQuery, schoolClassroomsQuery } from '@/views/pedagogy';
import { payrollSettingsQuery } from '@/views/settings';
import { Field, MoneyInput } from '@/shared/form';
import { coursesQuery } from './teachers.queries';
import { useCreateAssignment } from './teacher-assignments.queries';
import { WEEK_DAYS, assignmentBody, canCreateAssignment, defaultRateFor, emptyAssignment, type AssignmentForm } from './staffRules';
import type { SchoolTeacher } from './teacher.types';

const WHOLE_CLASS = '__whole__';

interface Props {
  schoolId: string;
  yearId: string | undefined;
  teacher: SchoolTeacher;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** A new weekly slot for the teacher: class or sub-group (or a joint course), course, day and hours. */
export function CreateAssignmentDialog({ schoolId, yearId, teacher, open, onOpenChange }: Props) {
  const [form, setForm] = useState<AssignmentForm>(emptyAssignment);
  const [rateTyped, setRateTyped] = useState(false);
  const hourly = teacher.contractType === 'vacataire';
  const classrooms = useQuery({ ...schoolClassroomsQuery(schoolId), enabled: open });
  const groups = useQuery(classroomGroupsQuery(open && form.classroomId ? form.classroomId : undefined));
  const courses = useQuery(coursesQuery(open));
  const settings = useQuery({ ...payrollSettingsQuery(schoolId, yearId), enabled: open && hourly });
  const create = useCreateAssignment(schoolId, teacher.id);

  const classroom = classrooms.data?.find((c) => c.id === form.classroomId);
  const rates = settings.data?.settings?.defaultHourlyRates;
  // Pre-fill the rate from the class level until the user types one (a class change starts again).
  useEffect(() => {
    if (!hourly || rateTyped) return;
    setForm((f) => ({ ...f, hourlyRate: defaultRateFor(classroom?.level, rates) }));
  }, [hourly, rateTyped, classroom?.level, rates]);

  const set = (change: Partial<AssignmentForm>) => setForm((f) => ({ ...f, ...change }));
  const chooseClass = (classroomId: string) => {
    setForm((f) => ({ ...f, classroomId, groupId: '', jointClassroomIds: f.jointClassroomIds.filter((id) => id !== classroomId) }));
    setRateTyped(false);
  };
  const showGroups = !!form.classroomId && (groups.data?.length ?? 0) > 0 && form.jointClassroomIds.length === 0;
  const others = (classrooms.data ?? []).filter((c) => c.id !== form.classroomId);
  const showJoint = !!form.classroomId && !form.groupId && (classrooms.data?.length ?? 0) > 1;
  const toggleJoint = (id: string, on: boolean) =>
    set({ jointClassroomIds: on ? [...form.jointClassroomIds, id] : form.jointClassroomIds.filter((c) => c !== id) });

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => {
        setForm(emptyAssignment);
        setRateTyped(false);
      }}
      title="Nouvelle affectation"
      description={`Affecter ${teacher.fullname} a une classe`}
      submitLabel="Creer l'affectation"
      errorFallback="Une erreur s'est produite"
      submitDisabled={!canCreateAssignment(form)}
      size="lg"
      onSubmit={async () => {
        try {
          await create.mutateAsync(assignmentBody(teacher.id, form, hourly));
        } catch (failure) {
          toast.error(errorText(failure, "Une erreur s'est produite"));
          return false;
        }
        toast.success('Affectation creee avec succes');
      }}
    >
      <Field id="assignment-classroom" label="Classe" required>
        <ClassroomSelect
          id="assignment-classroom"
          ariaLabel="Classe"
          placeholder="Selectionner une classe"
          classrooms={classrooms.data}
          value={form.classroomId}
          onValueChange={chooseClass}
        />
      </Field>
      {showGroups && (
        <Field id="assignment-group" label="Groupe" help="Les créneaux de deux groupes différents peuvent se chevaucher.">
          <Select value={form.groupId || WHOLE_CLASS} onValueChange={(v) => set({ groupId: v === WHOLE_CLASS ? '' : v })}>
            <SelectTrigger id="assignment-group" aria-label="Groupe">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={WHOLE_CLASS}>Classe entière</SelectItem>
              {groups.data!.map((g) => (
                <SelectItem key={g.id} value={g.id}>
                  {g.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
      )}
      {showJoint && (
        <fieldset className="space-y-2">
          <legend className="mb-1.5 text-sm font-medium text-slate-700">Cours commun avec d'autres classes</legend>
          <div className="grid max-h-36 gap-1.5 overflow-y-auto sm:grid-cols-3">
            {others.map((c) => (
              <label key={c.id} className="flex cursor-pointer items-center gap-2 rounded-md border border-slate-200 px-2.5 py-1.5 text-sm hover:bg-slate-50">
                <Checkbox checked={form.jointClassroomIds.includes(c.id)} onCheckedChange={(v) => toggleJoint(c.id, v === true)} />
                {c.fullName}
              </label>
            ))}
          </div>
          <p className="text-xs text-slate-500">
            Ces classes suivront le même cours, aux mêmes heures, avec le même enseignant. Une seule séance et un seul appel ; les heures ne comptent qu'une fois pour l'enseignant.
          </p>
        </fieldset>
      )}
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="assignment-course" label="Matiere" required>
          <Select value={form.courseId || undefined} onValueChange={(courseId) => set({ courseId })}>
            <SelectTrigger id="assignment-course" aria-label="Matiere">
              <SelectValue placeholder="Selectionner une matiere" />
            </SelectTrigger>
            <SelectContent>
              {(courses.data ?? []).map((c) => (
                <SelectItem key={c.id} value={c.id}>
                  {c.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        <Field id="assignment-day" label="Jour de la semaine" required>
          <Select value={form.dayOfWeek || undefined} onValueChange={(dayOfWeek) => set({ dayOfWeek })}>
            <SelectTrigger id="assignment-day" aria-label="Jour de la semaine">
              <SelectValue placeholder="Selectionner un jour" />
            </SelectTrigger>
            <SelectContent>
              {WEEK_DAYS.map((d) => (
                <SelectItem key={d.value} value={String(d.value)}>
                  {d.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        <Field id="assignment-start" label="Heure de debut" required>
          <Input id="assignment-start" type="time" value={form.startTime} onChange={(e) => set({ startTime: e.target.value })} />
        </Field>
        <Field id="assignment-end" label="Heure de fin" required>
          <Input id="assignment-end" type="time" value={form.endTime} onChange={(e) => set({ endTime: e.target.value })} />
        </Field>
      </div>
      {hourly && (
        <Field id="assignment-rate" label="Tarif horaire (FCFA)" help="Pre-rempli depuis les parametres de remuneration. Modifiable si necessaire.">
          <MoneyInput
            id="assignment-rate"
            placeholder="Ex: 3000"
            value={form.hourlyRate}
            onValueChange={(typed) => {
              setRateTyped(true);
              set({ hourlyRate: typed });
            }}
          />
        </Field>
      )}
    </FormDialog>
  );
}
