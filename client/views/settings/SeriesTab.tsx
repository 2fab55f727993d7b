import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Info } from 'lucide-react';
import { Badge, Button, Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle, Checkbox } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { errorText } from '@/shared/list';
import { schoolSeriesQuery, useSaveSchoolSeries } from './teacher-settings.queries';
import { allSeriesTicked, groupSeries, initialSeriesSelection, seriesCodesToSave, seriesFooter, toggleSeries } from './teacherSettingsRules';
import type { SettingsTabProps } from './settings.types';

/** Which upper-secondary series the school offers. */
export function SeriesTab({ schoolId }: SettingsTabProps) {
  const query = useQuery(schoolSeriesQuery(schoolId));
  const [selection, setSelection] = useState<string[] | null>(null);
  const answer = query.data;
  // The selection is taken once, from the first answer.
  useEffect(() => {
    if (answer && selection === null) setSelection(initialSeriesSelection(answer));
  }, [answer, selection]);
  const save = useSaveSchoolSeries(schoolId, {
    onSuccess: () => toast.success('Séries / filières enregistrées'),
    onError: (failure) => {
      toast.error(errorText(failure, "Une erreur s'est produite"));
      if (answer) setSelection(initialSeriesSelection(answer));
    },
  });

  if (!answer || selection === null) return <div data-testid="series-placeholder" className="h-72 animate-pulse rounded-xl bg-slate-100" />;
  const items = answer.items ?? [];
  const allTicked = allSeriesTicked(selection, items);

  return (
    <Card>
      <CardHeader>
        <CardTitle>Séries / Filières proposées</CardTitle>
        <CardDescription>Cochez celles que votre établissement utilise. Elles seront les seules proposées lors de la création d'une classe de lycée.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-5">
        <div className="flex gap-3 rounded-lg border border-blue-100 bg-blue-50/70 p-3 text-sm text-blue-900">
          <Info aria-hidden className="mt-0.5 size-4 shrink-0" />
          <p>
            Tout cocher revient à suivre le catalogue Norbela : les nouvelles filières ajoutées par la suite vous seront automatiquement proposées. Une filière déjà portée par une
            classe ne peut pas être décochée.
          </p>
        </div>
        {groupSeries(items).map((group) => (
          <section key={group.categoryLabel} className="space-y-2">
            <h4 className="text-sm font-semibold text-slate-800">{group.categoryLabel}</h4>
            <div className="grid gap-2 md:grid-cols-2">
              {group.items.map((item) => (
                <label key={item.code} className="flex cursor-pointer items-start gap-3 rounded-lg border border-slate-200 px-3 py-2.5 hover:bg-slate-50">
                  <Checkbox
                    className="mt-0.5"
                    checked={selection.includes(item.code)}
                    onCheckedChange={(v) => {
                      const result = toggleSeries(selection, item, v === true);
                      if (result.refused) toast.error(result.refused);
                      setSelection(result.selection);
                    }}
                  />
                  <span className="min-w-0 flex-1 space-y-1">
                    <span className="block text-sm font-medium text-slate-900">{item.label}</span>
                    <span className="flex flex-wrap gap-1">
                      {item.levels.length === 0 ? (
                        <Badge variant="muted">Tous les niveaux</Badge>
                      ) : (
                        item.levels.map((l) => (
                          <Badge key={l} variant="muted">
                            {answer.levelLabels?.[l] ?? l}
                          </Badge>
                        ))
                      )}
                      {item.usageCount > 0 && <Badge variant="outline">{item.usageCount} classe(s)</Badge>}
                    </span>
                  </span>
                </label>
              ))}
            </div>
          </section>
        ))}
      </CardContent>
      <CardFooter className="flex-wrap justify-between">
        <p className="text-sm text-slate-600">{seriesFooter(selection, items)}</p>
        <div className="flex gap-2">
          <Button variant="outline" disabled={allTicked || save.isPending} onClick={() => setSelection(items.map((i) => i.code))}>
            Tout cocher
          </Button>
          {/* With nothing ticked, an empty list would mean "the whole catalogue": saving is refused. */}
          <Button loading={save.isPending} disabled={save.isPending || selection.length === 0} onClick={() => save.mutate(seriesCodesToSave(selection, items))}>
            Enregistrer
          </Button>
        </div>
      </CardFooter>
    </Card>
  );
}
