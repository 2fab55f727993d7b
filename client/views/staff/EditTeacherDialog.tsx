import { useEffect } from 'react';
import { Controller, useForm } from 'react-hook-form';
import { Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { Field } from '@/shared/form';
import { toast } from '@/shared/toast';
import { FormDialog } from '@/shared/list';
import { useUpdateTeacher } from './teachers.queries';
import type { SchoolTeacher } from './teacher.types';
import { EMAIL_LOCKED_HELP, canSaveIdentity, identityBody, identityFormOf, type IdentityForm } from './staffRules';

const IFU_KINDS = [
  { value: 'none', label: 'Non renseigné', stored: null },
  { value: 'true', label: 'IFU commercial (professionnel)', stored: true },
  { value: 'false', label: 'IFU non commercial (particulier)', stored: false },
] as const;

interface Props {
  schoolId: string;
  teacher: SchoolTeacher | null;
  ifuEditable: boolean;
  /** False for an account whose sign-in e-mail only its owner may change. */
  emailEditable: boolean;
  onClose: () => void;
}

/** Identity edit of a teacher; the IFU only for founders and directors. */
export function EditTeacherDialog(props: Props) {
  return props.teacher ? <EditTeacherForm {...props} teacher={props.teacher} key={props.teacher.id} /> : null;
}

function EditTeacherForm({ schoolId, teacher, ifuEditable, emailEditable, onClose }: Props & { teacher: SchoolTeacher }) {
  const { register, control, reset, watch, getValues } = useForm<IdentityForm>({ defaultValues: identityFormOf(teacher) });
  const update = useUpdateTeacher(schoolId);
  // A new answer for the same teacher starts the form again from it.
  useEffect(() => reset(identityFormOf(teacher)), [teacher, reset]);
  const form = watch();

  return (
    <FormDialog
      open
      onOpenChange={(open) => !open && onClose()}
      title="Modifier l'enseignant"
      description={`Modifier les informations de ${teacher.fullname}`}
      submitLabel="Enregistrer"
      errorFallback="Une erreur s'est produite"
      submitDisabled={!canSaveIdentity(form, teacher, ifuEditable)}
      onSubmit={async () => {
        await update.mutateAsync({ id: teacher.id, body: identityBody(getValues(), ifuEditable) });
        toast.success('Informations mises à jour avec succès');
      }}
    >
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="teacher-firstname" label="Prénom" required>
          <Input id="teacher-firstname" {...register('firstname')} />
        </Field>
        <Field id="teacher-lastname" label="Nom" required>
          <Input id="teacher-lastname" {...register('lastname')} />
        </Field>
      </div>
      <Field id="teacher-email" label="Email" required help={emailEditable ? undefined : EMAIL_LOCKED_HELP}>
        <Input id="teacher-email" type="email" disabled={!emailEditable} {...register('email')} />
      </Field>
      <Field id="teacher-phone" label="Téléphone" required help="Format : 01 suivi de 8 chiffres">
        <Input id="teacher-phone" placeholder="01XXXXXXXX" inputMode="numeric" {...register('phone')} />
      </Field>
      <Field id="teacher-npi" label="NPI" help="Le NPI ne peut pas être modifié.">
        <Input id="teacher-npi" value={teacher.npi} disabled />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="teacher-ifu" label="IFU">
          <Input
            id="teacher-ifu"
            maxLength={13}
            placeholder={ifuEditable ? 'IFU (13 caractères)' : 'Non renseigné'}
            disabled={!ifuEditable}
            {...register('ifu')}
          />
        </Field>
        <Field id="teacher-ifu-kind" label="Type d'IFU">
          <Controller
            control={control}
            name="ifuIsCommercial"
            render={({ field }) => (
              <Select
                    value={IFU_KINDS.find((k) => k.stored === field.value)?.value ?? 'none'}
                    disabled={!ifuEditable}
                    onValueChange={(v) => field.onChange(IFU_KINDS.find((k) => k.value === v)?.stored ?? null)}
                  >
                <SelectTrigger id="teacher-ifu-kind" aria-label="Type d'IFU">
                  <SelectValue placeholder="Sélectionner" />
                </SelectTrigger>
                <SelectContent>
                  {IFU_KINDS.map((k) => (
                    <SelectItem key={k.value} value={k.value}>
                      {k.label}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            )}
          />
        </Field>
      </div>
      {!ifuEditable && <p className="text-xs text-slate-500">Seul un fondateur ou un directeur peut modifier l'IFU.</p>}
    </FormDialog>
  );
}
