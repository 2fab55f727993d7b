import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Checkbox, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { FormDialog } from '@/shared/list';
import { ClassroomSelect } from '@/shared/ClassroomSelect';
import { toast } from '@/shared/toast';
import { schoolClassroomsQuery } from '@/views/pedagogy';
import { useCreateRegistration } from './enrolment.queries';
import { emptyRegistration, registrationBody, registrationErrors, type RegistrationErrors, type RegistrationFormValues } from './registrationRules';
import { Field } from '@/shared/form';

export function NewRegistrationDialog({ open, onOpenChange, schoolId, yearId }: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  yearId: string | undefined;
}) {
  const create = useCreateRegistration(schoolId);
  const classrooms = useQuery({ ...schoolClassroomsQuery(schoolId, true), enabled: open && Boolean(schoolId) });
  const [v, setV] = useState<RegistrationFormValues>(emptyRegistration);
  const [errors, setErrors] = useState<RegistrationErrors>({});
  const set = <K extends keyof RegistrationFormValues>(key: K) => (value: RegistrationFormValues[K]) => setV((s) => ({ ...s, [key]: value }));
  const text = (key: keyof RegistrationFormValues, label: string, options: { required?: boolean; placeholder?: string; type?: string; maxLength?: number; help?: string } = {}) => (
    <Field id={`reg-${key}`} label={label} required={options.required} error={errors[key]} help={options.help}>
      <Input
        id={`reg-${key}`}
        type={options.type ?? 'text'}
        placeholder={options.placeholder}
        maxLength={options.maxLength}
        value={v[key] as string}
        aria-invalid={Boolean(errors[key])}
        onChange={(e) => set(key)(e.target.value as never)}
      />
    </Field>
  );

  const submit = async () => {
    const found = registrationErrors(v);
    setErrors(found);
    if (Object.keys(found).length > 0 || !yearId) return false;
    await create.mutateAsync(registrationBody(v, yearId));
    toast.success('Inscription créée', { description: "L'élève a été inscrit avec succès." });
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => {
        setV(emptyRegistration);
        setErrors({});
      }}
      title="Nouvelle inscription"
      description="Inscrire un élève dans une classe. Les informations du parent sont facultatives."
      submitLabel="Inscrire l'élève"
      errorFallback="Erreur lors de la création de l'inscription"
      onSubmit={submit}
      size="lg"
    >
      <Field id="reg-classroomId" label="Classe" required error={errors.classroomId}>
        <ClassroomSelect
          id="reg-classroomId"
          placeholder="Sélectionner une classe"
          classrooms={classrooms.data}
          value={v.classroomId}
          onValueChange={set('classroomId')}
          disabled={classrooms.isLoading}
          invalid={Boolean(errors.classroomId)}
        />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        {text('lastname', 'Nom', { required: true, placeholder: 'Nom de famille' })}
        {text('firstname', 'Prénom', { required: true, placeholder: 'Prénom' })}
        {text('birthAt', 'Date de naissance', { required: true, type: 'date' })}
        {text('birthIn', 'Lieu de naissance', { required: true, placeholder: 'Ville, Pays' })}
        {text('phone', 'Téléphone', { placeholder: 'Optionnel' })}
        {text('educmasterNumber', 'Numéro Educmaster', { placeholder: 'Optionnel' })}
      </div>
      <div className="flex items-center gap-2 rounded-lg bg-slate-50 px-3 py-2.5">
        <Checkbox id="reg-includeParent" checked={v.includeParent} onCheckedChange={(c) => set('includeParent')(c === true)} />
        <Label htmlFor="reg-includeParent">Ajouter les informations du parent</Label>
      </div>
      {v.includeParent && (
        <div className="grid gap-4 rounded-lg border border-slate-200 p-4 sm:grid-cols-2">
          {text('npiNumber', 'Numéro NPI', { required: true, placeholder: '10 chiffres', maxLength: 10 })}
          {text('parentLastname', 'Nom du parent', { required: true, placeholder: 'Nom de famille' })}
          {text('parentFirstname', 'Prénom du parent', { required: true, placeholder: 'Prénom' })}
          {text('parentPhone', 'Téléphone du parent', { required: true, placeholder: 'Téléphone' })}
          {text('parentEmail', 'Email', { type: 'email', placeholder: 'parent@exemple.com' })}
          <Field
            id="reg-parentHasSmartphone"
            label="Le parent possède-t-il un smartphone ?"
            required
            error={errors.parentHasSmartphone}
            help="Utile pour savoir si le parent peut utiliser l'application mobile."
          >
            <Select value={v.parentHasSmartphone || undefined} onValueChange={(x) => set('parentHasSmartphone')(x as 'yes' | 'no')}>
              <SelectTrigger id="reg-parentHasSmartphone">
                <SelectValue placeholder="Sélectionnez" />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="yes">Oui</SelectItem>
                <SelectItem value="no">Non</SelectItem>
              </SelectContent>
            </Select>
          </Field>
        </div>
      )}
    </FormDialog>
  );
}
