import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Skeletons } from '@/shared/ui';
import { Field, SwitchField, useZodForm } from '@/shared/form';
import { toast, toastError } from '@/shared/toast';
import { registrationSettingsQuery, useSaveRegistrationSettings } from '../settings.queries';
import type { RegistrationSettings } from '../settings.types';
import { FAILED } from './RequiredDocumentDialog';

const settingsSchema = z.object({
  onlineRegistrationEnabled: z.boolean(),
  preRegistrationRequired: z.boolean(),
  accountingEnabled: z.boolean(),
  registrationStartAt: z.string(),
  registrationEndAt: z.string(),
});
type SettingsForm = z.infer<typeof settingsSchema>;

/** The form's values from a settings record (or everything off and empty). */
export function settingsForm(settings: RegistrationSettings | null | undefined): SettingsForm {
  return {
    onlineRegistrationEnabled: settings?.onlineRegistrationEnabled ?? false,
    preRegistrationRequired: settings?.preRegistrationRequired ?? false,
    accountingEnabled: settings?.accountingEnabled ?? false,
    registrationStartAt: settings?.registrationStartAt ? settings.registrationStartAt.slice(0, 16) : '',
    registrationEndAt: settings?.registrationEndAt ? settings.registrationEndAt.slice(0, 16) : '',
  };
}

export function RegistrationSettingsCard({ schoolId, yearId }: { schoolId: string; yearId: string }) {
  const saveSettings = useSaveRegistrationSettings(schoolId, yearId);
  const query = useQuery(registrationSettingsQuery(schoolId, yearId));
  const form = useZodForm(settingsSchema, settingsForm(null));
  const { control, reset, register, setValue } = form;
  const exists = Boolean(query.data?.exists && query.data.settings);
  const online = form.watch('onlineRegistrationEnabled');
  useEffect(() => {
    if (query.data) reset(settingsForm(query.data.exists ? query.data.settings : null));
  }, [query.data, reset]);

  const save = async (values: SettingsForm) => {
    const body = { ...values, registrationStartAt: values.registrationStartAt || null, registrationEndAt: values.registrationEndAt || null };
    try {
      if (exists && query.data?.settings) {
        await saveSettings.mutateAsync({ id: query.data.settings.id, body });
        toast.success('Parametres mis a jour avec succes');
      } else {
        await saveSettings.mutateAsync({ body });
        toast.success('Parametres crees avec succes');
      }
    } catch (error) {
      toastError(error, FAILED);
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Configuration des inscriptions</CardTitle>
        <CardDescription>Definissez les parametres d'inscription pour l'annee academique selectionnee.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-6">
        {query.isLoading ? (
          <div className="space-y-3" aria-busy>
            <Skeletons count={3} className="h-12 rounded-lg bg-slate-100" />
          </div>
        ) : (
          <form className="space-y-6" onSubmit={(e) => void form.handleSubmit(save)(e)}>
            <section className="space-y-3">
              <h3 className="text-sm font-semibold text-brand">Inscription en ligne</h3>
              <SwitchField
                control={control}
                name="onlineRegistrationEnabled"
                id="online-registration"
                label="Activer l'inscription en ligne"
                hint="Permet aux etudiants de s'inscrire via la plateforme"
                onChanged={(on) => !on && setValue('preRegistrationRequired', false)}
              />
              <SwitchField
                control={control}
                name="preRegistrationRequired"
                id="pre-registration"
                label="Preinscription obligatoire"
                hint="Les etudiants doivent soumettre un dossier avant d'etre inscrits"
                disabled={!online}
              />
            </section>
            {online && (
              <section className="space-y-3">
                <h3 className="text-sm font-semibold text-brand">Periode d'inscription</h3>
                <div className="grid gap-4 sm:grid-cols-2">
                  <Field id="registration-start" label="Date de debut">
                    <Input id="registration-start" type="datetime-local" {...register('registrationStartAt')} />
                  </Field>
                  <Field id="registration-end" label="Date de fin">
                    <Input id="registration-end" type="datetime-local" {...register('registrationEndAt')} />
                  </Field>
                </div>
              </section>
            )}
            <section className="space-y-3">
              <h3 className="text-sm font-semibold text-brand">Comptabilite</h3>
              <SwitchField
                control={control}
                name="accountingEnabled"
                id="accounting"
                label="Activer le suivi comptable"
                hint="Permet de suivre les paiements des etudiants sur la plateforme"
              />
            </section>
            <div className="flex justify-end">
              <Button type="submit" loading={form.formState.isSubmitting}>
                {exists ? 'Mettre a jour' : 'Enregistrer'}
              </Button>
            </div>
          </form>
        )}
      </CardContent>
    </Card>
  );
}
