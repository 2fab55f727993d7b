import { useEffect, useState, type FormEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Alert, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, cn, Input, Label, Skeletons, Textarea, SwitchRow } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { errorText } from '@/shared/list';
import { recruitmentSettingsQuery, useSaveRecruitmentSettings } from './teacher-settings.queries';
import { recruitmentBody, recruitmentFormOf, validMaxApplications, type RecruitmentForm } from './teacherSettingsRules';

export function RecruitmentSettingsCard({ schoolId }: { schoolId: string }) {
  const query = useQuery(recruitmentSettingsQuery(schoolId));
  const [form, setForm] = useState<RecruitmentForm>(() => recruitmentFormOf(null));
  const settings = query.data?.settings ?? null;
  useEffect(() => {
    if (query.data) setForm(recruitmentFormOf(query.data.settings));
  }, [query.data]);
  const save = useSaveRecruitmentSettings(schoolId, {
    onSuccess: () => toast.success(settings ? 'Parametres mis a jour avec succes' : 'Parametres crees avec succes'),
    onError: (failure) => toast.error(errorText(failure, "Une erreur s'est produite")),
  });
  const set = (change: Partial<RecruitmentForm>) => setForm((f) => ({ ...f, ...change }));
  const maxValid = validMaxApplications(form.maxApplications);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!maxValid || save.isPending) return;
    const body = recruitmentBody(form);
    if (settings) save.mutate({ id: settings.id, body });
    else save.mutate({ body: { yearId: query.data?.year?.id, ...body } });
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Configuration du recrutement</CardTitle>
        <CardDescription>Configurez le recrutement des enseignants pour votre etablissement.</CardDescription>
      </CardHeader>
      <CardContent>
        {query.isLoading ? (
          <div className="space-y-3" aria-busy>
            <Skeletons count={3} className="h-10 rounded-lg bg-slate-100" />
          </div>
        ) : query.isError ? (
          <Alert variant="error" title="Erreur">
            Une erreur s'est produite lors du chargement des parametres.
          </Alert>
        ) : (
          <form onSubmit={submit} noValidate className="space-y-6 pt-2">
            <section className="space-y-3">
              <h4 className="text-sm font-semibold text-slate-800">Recrutement en ligne</h4>
              <SwitchRow
                id="recruitment-enabled"
                label="Activer le recrutement en ligne"
                hint="Permet aux enseignants de postuler via la plateforme"
                checked={form.recruitmentEnabled}
                onCheckedChange={(recruitmentEnabled) => set({ recruitmentEnabled })}
              />
            </section>
            {form.recruitmentEnabled && (
              <>
                <section className="space-y-3">
                  <h4 className="text-sm font-semibold text-slate-800">Periode de recrutement</h4>
                  <div className="grid gap-4 sm:grid-cols-2">
                    <div>
                      <Label htmlFor="recruitment-start">Date de debut</Label>
                      <Input id="recruitment-start" type="datetime-local" value={form.recruitmentStartAt} onChange={(e) => set({ recruitmentStartAt: e.target.value })} />
                    </div>
                    <div>
                      <Label htmlFor="recruitment-end">Date de fin</Label>
                      <Input id="recruitment-end" type="datetime-local" value={form.recruitmentEndAt} onChange={(e) => set({ recruitmentEndAt: e.target.value })} />
                    </div>
                  </div>
                </section>
                <section className="space-y-3">
                  <h4 className="text-sm font-semibold text-slate-800">Limite de candidatures</h4>
                  <div className="max-w-sm">
                    <Label htmlFor="recruitment-max">Nombre maximum de candidatures (optionnel)</Label>
                    <Input
                      id="recruitment-max"
                      type="number"
                      min={0}
                      placeholder="Illimite"
                      aria-invalid={!maxValid || undefined}
                      className={cn(!maxValid && 'border-red-500')}
                      value={form.maxApplications}
                      onChange={(e) => set({ maxApplications: e.target.value })}
                    />
                    <p className="mt-1 text-xs text-slate-500">Laissez vide pour un nombre illimite</p>
                  </div>
                </section>
                <section className="space-y-3">
                  <h4 className="text-sm font-semibold text-slate-800">Message d'accueil</h4>
                  <div>
                    <Label htmlFor="recruitment-message">Message affiche sur la page de recrutement (optionnel)</Label>
                    <Textarea
                      id="recruitment-message"
                      rows={4}
                      placeholder="Bienvenue sur notre plateforme de recrutement..."
                      value={form.welcomeMessage}
                      onChange={(e) => set({ welcomeMessage: e.target.value })}
                    />
                  </div>
                </section>
              </>
            )}
            <div className="flex justify-end">
              <Button type="submit" loading={save.isPending} disabled={save.isPending}>
                {settings ? 'Mettre a jour' : 'Enregistrer'}
              </Button>
            </div>
          </form>
        )}
      </CardContent>
    </Card>
  );
}
