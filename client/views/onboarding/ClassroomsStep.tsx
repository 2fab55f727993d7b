import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Plus, X } from 'lucide-react';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, LoadingBlock, Select, SelectContent, SelectGroup, SelectItem, SelectLabel, SelectTrigger, SelectValue } from '@/shared/ui';
import { classroomConfigQuery } from '@/views/pedagogy';
import { onboardingClassroomsQuery, useCreateClassroomsBulk } from './onboarding.queries';
import type { ClassroomDraft } from './onboarding.types';
import { bulkToasts, draftLabel, isQueuedAnswer, makeDraft, seriesGroups } from './onboardingRules';

const GENERIC_ERROR = "Une erreur s'est produite";

/** Step 1: compose a list of classes, then create them all at once. */
export function ClassroomsStep({ schoolId }: { schoolId: string }) {
  const config = useQuery(classroomConfigQuery(schoolId));
  const existing = useQuery(onboardingClassroomsQuery(schoolId));
  const [level, setLevel] = useState('');
  const [series, setSeries] = useState('');
  const [section, setSection] = useState('');
  const [drafts, setDrafts] = useState<ClassroomDraft[]>([]);
  const create = useCreateClassroomsBulk(schoolId, {
    onSuccess: (answer) => {
      setDrafts([]);
      if (isQueuedAnswer(answer)) return;
      const t = bulkToasts(answer);
      toast.success(t.success);
      if (t.error) toast.error(t.error);
    },
    onError: (e) => toast.error(e.message || GENERIC_ERROR),
  });

  if (!config.data) return <LoadingBlock />;
  const cfg = config.data;
  const needsSeries = level !== '' && cfg.levelsRequiringSeries.includes(level);
  const groups = needsSeries ? seriesGroups(cfg, level) : [];
  const add = () => {
    const d = makeDraft(cfg, level, series, section);
    if (typeof d === 'string') {
      toast.error(d);
      return;
    }
    setDrafts((list) => [...list, d]);
    setSection('');
  };
  const classes = existing.data ?? [];

  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Ajouter des classes</CardTitle>
          <CardDescription>Composez la liste puis créez-les toutes d'un coup.</CardDescription>
        </CardHeader>
        <CardContent className="space-y-3">
          <div className="space-y-1">
            <Label>Niveau</Label>
            <Select
              value={level}
              onValueChange={(v) => {
                setLevel(v);
                setSeries('');
              }}
            >
              <SelectTrigger aria-label="Niveau">
                <SelectValue placeholder="Choisir un niveau" />
              </SelectTrigger>
              <SelectContent>
                {cfg.levels.map((l) => (
                  <SelectItem key={l} value={l}>
                    {cfg.levelLabels[l] || l}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          {needsSeries && (
            <div className="space-y-1">
              <Label>Série / Filière</Label>
              <Select value={series} onValueChange={setSeries}>
                <SelectTrigger aria-label="Série / Filière">
                  <SelectValue placeholder="Choisir une série / filière" />
                </SelectTrigger>
                <SelectContent>
                  {groups.map((g) => (
                    <SelectGroup key={g.category}>
                      {groups.length > 1 && <SelectLabel>{g.label}</SelectLabel>}
                      {g.options.map((s) => (
                        <SelectItem key={s.code} value={s.code}>
                          {s.label}
                        </SelectItem>
                      ))}
                    </SelectGroup>
                  ))}
                </SelectContent>
              </Select>
            </div>
          )}
          <div className="space-y-1">
            <Label htmlFor="onboarding-section">Section (optionnel)</Label>
            <Input id="onboarding-section" placeholder="A, B, C…" value={section} onChange={(e) => setSection(e.target.value)} />
          </div>
          <Button variant="outline" onClick={add}>
            <Plus className="size-4" />
            Ajouter à la liste
          </Button>
          {drafts.length > 0 && (
            <div className="space-y-2 border-t border-slate-100 pt-3">
              <p className="text-sm font-medium">{drafts.length} classe(s) à créer</p>
              <div className="flex flex-wrap gap-2">
                {drafts.map((d, i) => (
                  <span key={i} className="inline-flex items-center gap-1 rounded-full bg-slate-100 px-3 py-1 text-sm">
                    {draftLabel(cfg, d)}
                    <button type="button" aria-label={`Retirer ${draftLabel(cfg, d)}`} onClick={() => setDrafts((list) => list.filter((_, j) => j !== i))}>
                      <X className="size-3" />
                    </button>
                  </span>
                ))}
              </div>
              <Button onClick={() => create.mutate(drafts)} disabled={create.isPending}>
                {create.isPending ? 'Création…' : `Créer les ${drafts.length} classe(s)`}
              </Button>
            </div>
          )}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Classes existantes ({classes.length})</CardTitle>
        </CardHeader>
        <CardContent>
          {classes.length === 0 ? (
            <p className="text-sm text-slate-500">Aucune classe pour l'instant.</p>
          ) : (
            <div className="flex flex-wrap gap-2">
              {classes.map((c) => (
                <span key={c.id} className="rounded-full bg-blue-50 px-3 py-1 text-sm text-brand">
                  {c.fullName}
                </span>
              ))}
            </div>
          )}
        </CardContent>
      </Card>
    </div>
  );
}
