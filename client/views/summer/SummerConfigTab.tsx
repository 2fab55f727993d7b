import { useEffect, useState } from 'react';
import { Trash2 } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input } from '@/shared/ui';
import { Field } from '@/shared/form';
import { ConfirmDialog } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { useDeleteSummerPeriod, useSaveSummerPeriod } from './summer.queries';
import { amountOrNull, canSavePeriod, periodFormOf, type PeriodForm } from './summerRules';
import type { SummerCoursePeriod } from './summer.types';

/** The period's dates and default registration fee, saved as one; its deletion. */
export function SummerConfigTab({ schoolId, yearId, period }: { schoolId: string; yearId: string; period: SummerCoursePeriod | null }) {
  const [form, setForm] = useState<PeriodForm>(() => periodFormOf(period));
  const [confirming, setConfirming] = useState(false);
  // Refilled whenever a new answer arrives.
  useEffect(() => setForm(periodFormOf(period)), [period]);
  const save = useSaveSummerPeriod(schoolId, {
    onSuccess: (answer) => {
      if (answer?.message) toast.success(answer.message);
    },
    onError: (error) => toastError(error),
  });
  const remove = useDeleteSummerPeriod();
  const set = (change: Partial<PeriodForm>) => setForm((f) => ({ ...f, ...change }));
  const submit = () =>
    save.mutate({ yearId, startDate: form.startDate, endDate: form.endDate, defaultRegistrationFee: amountOrNull(form.defaultRegistrationFee) });

  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div>
          <CardTitle>Periode des cours de vacances</CardTitle>
          <CardDescription>Definissez les dates de debut et de fin des cours de vacances pour cette annee academique.</CardDescription>
        </div>
        {period && (
          <Button variant="destructive" size="sm" onClick={() => setConfirming(true)}>
            <Trash2 aria-hidden className="size-4" />
            Supprimer
          </Button>
        )}
      </CardHeader>
      <CardContent>
        <form
          className="grid gap-4 md:grid-cols-3"
          onSubmit={(event) => {
            event.preventDefault();
            if (canSavePeriod(form, period)) submit();
          }}
        >
          <Field id="summer-start" label="Date de debut *">
            <Input id="summer-start" type="date" value={form.startDate} onChange={(e) => set({ startDate: e.target.value })} />
          </Field>
          <Field id="summer-end" label="Date de fin *">
            <Input id="summer-end" type="date" value={form.endDate} onChange={(e) => set({ endDate: e.target.value })} />
          </Field>
          <Field id="summer-fee" label="Frais d'inscription par defaut (FCFA)">
            <Input
              id="summer-fee"
              type="number"
              min={0}
              placeholder="Ex: 5000"
              value={form.defaultRegistrationFee}
              onChange={(e) => set({ defaultRegistrationFee: e.target.value })}
            />
          </Field>
          <div className="md:col-span-3">
            <Button type="submit" disabled={!canSavePeriod(form, period)} loading={save.isPending}>
              {period ? 'Mettre a jour' : 'Enregistrer'}
            </Button>
          </div>
        </form>
      </CardContent>
      {period && (
        <ConfirmDialog
          open={confirming}
          onOpenChange={setConfirming}
          title="Supprimer la periode ?"
          description="Cette action supprimera la periode ainsi que toutes les classes et emplois du temps associes. Cette action est irreversible."
          cancelLabel="Annuler"
          confirmLabel="Supprimer"
          destructive
          onConfirm={async () => {
            try {
              await remove.mutateAsync(period.id);
              toast.success('Periode de cours de vacances supprimee');
            } catch (error) {
              toastError(error);
              throw error;
            }
          }}
        />
      )}
    </Card>
  );
}
