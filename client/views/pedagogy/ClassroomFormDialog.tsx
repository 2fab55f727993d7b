import { useEffect, useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Alert, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, FieldError, Input, Label, Select, SelectContent, SelectGroup, SelectItem, SelectLabel, SelectTrigger, SelectValue, Spinner } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { classroomConfigQuery, useSaveClassroom } from './classrooms.queries';
import { classroomBody, consistentSeries, groupSeriesByCategory, offeredSeries } from './classroomRules';
import type { Classroom } from './classrooms.types';

export interface ClassroomFormDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  /** The class being edited; none for a new class. */
  classroom?: Classroom | null;
}

export function ClassroomFormDialog(props: ClassroomFormDialogProps) {
  const [busy, setBusy] = useState(false);
  const editing = props.classroom ?? null;
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange} busy={busy}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{editing ? 'Modifier la classe' : 'Nouvelle classe'}</DialogTitle>
          <DialogDescription>{editing ? `Modifiez les informations de la classe ${editing.name}.` : 'Ajoutez une nouvelle classe à votre établissement.'}</DialogDescription>
        </DialogHeader>
        {props.open && <ClassroomForm {...props} busy={busy} setBusy={setBusy} />}
      </DialogContent>
    </Dialog>
  );
}

function ClassroomForm({ schoolId, classroom, onOpenChange, busy, setBusy }: ClassroomFormDialogProps & { busy: boolean; setBusy: (b: boolean) => void }) {
  const save = useSaveClassroom(schoolId);
  const config = useQuery(classroomConfigQuery(schoolId));
  const stored = classroom ? { level: classroom.level, series: classroom.series } : undefined;
  const [level, setLevel] = useState(classroom?.level ?? '');
  const [series, setSeries] = useState(classroom?.series ?? '');
  const [section, setSection] = useState(classroom?.section ?? '');
  const [levelError, setLevelError] = useState<string>();
  const cfg = config.data;
  const needsSeries = Boolean(cfg?.levelsRequiringSeries?.includes(level));
  const offered = useMemo(() => (cfg ? offeredSeries(cfg.seriesOptions ?? [], cfg.seriesInUse ?? [], level, stored) : []), [cfg, level, stored?.level, stored?.series]); // eslint-disable-line react-hooks/exhaustive-deps
  const groups = groupSeriesByCategory(offered);

  useEffect(() => {
    setSeries((current) => consistentSeries({ level, series: current, levelsRequiringSeries: cfg?.levelsRequiringSeries, offered, configLoaded: Boolean(cfg), stored }));
  }, [level, cfg, offered]); // eslint-disable-line react-hooks/exhaustive-deps

  if (config.isLoading) {
    return (
      <DialogBody className="flex items-center justify-center gap-2 py-10 text-sm text-slate-500">
        <Spinner /> Chargement...
      </DialogBody>
    );
  }
  const levelsByCycle = Object.entries(cfg?.levelsByCycle ?? {}).filter(([, levels]) => levels.length > 0);
  if (!cfg || levelsByCycle.length === 0) {
    return (
      <DialogBody>
        <Alert variant="warning" title="Aucun niveau disponible">
          {config.isError ? (config.error as Error).message : 'Aucun niveau n\'est proposé pour cet établissement.'}
        </Alert>
      </DialogBody>
    );
  }

  const submit = async () => {
    if (!level) {
      setLevelError('Le niveau est requis');
      return;
    }
    setLevelError(undefined);
    setBusy(true);
    try {
      const body = classroomBody({ level, series, section }, cfg.levelsRequiringSeries);
      await save.mutateAsync({ id: classroom?.id, body });
      toast.success(classroom ? 'Classe modifiée avec succès' : 'Classe créée avec succès');
      setBusy(false);
      onOpenChange(false);
    } catch (error) {
      setBusy(false);
      toastError(error, "Une erreur s'est produite");
    }
  };

  return (
    <form
      className="contents"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <DialogBody className="space-y-4">
        <div className="space-y-1.5">
          <Label htmlFor="classroom-level" required>
            Niveau
          </Label>
          <Select value={level || undefined} onValueChange={setLevel}>
            <SelectTrigger id="classroom-level" aria-invalid={Boolean(levelError)}>
              <SelectValue placeholder="Sélectionner un niveau" />
            </SelectTrigger>
            <SelectContent>
              {levelsByCycle.map(([cycle, levels]) => (
                <SelectGroup key={cycle}>
                  <SelectLabel>{cfg.cycleLabels?.[cycle] ?? cycle}</SelectLabel>
                  {levels.map((l) => (
                    <SelectItem key={l} value={l}>
                      {cfg.levelLabels?.[l] ?? l}
                    </SelectItem>
                  ))}
                </SelectGroup>
              ))}
            </SelectContent>
          </Select>
          <FieldError message={levelError} />
        </div>
        {needsSeries && (
          <div className="space-y-1.5">
            <Label htmlFor="classroom-series" required>
              Série / Filière
            </Label>
            <Select value={series || undefined} onValueChange={setSeries}>
              <SelectTrigger id="classroom-series">
                <SelectValue placeholder="Sélectionner une série / filière" />
              </SelectTrigger>
              <SelectContent>
                {groups.map((g) => (
                  <SelectGroup key={g.category}>
                    {groups.length > 1 && <SelectLabel>{g.categoryLabel}</SelectLabel>}
                    {g.options.map((o) => (
                      <SelectItem key={o.code} value={o.code}>
                        {o.label}
                      </SelectItem>
                    ))}
                  </SelectGroup>
                ))}
              </SelectContent>
            </Select>
            <p className="text-xs text-slate-500">Filière absente de la liste ? Activez-la dans Paramètres → Séries / Filières.</p>
          </div>
        )}
        <div className="space-y-1.5">
          <Label htmlFor="classroom-section">Groupe</Label>
          <Input id="classroom-section" placeholder="Ex: A, B, 1, 2..." value={section} onChange={(e) => setSection(e.target.value)} />
        </div>
      </DialogBody>
      <DialogFooter>
        <Button type="button" variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
          Annuler
        </Button>
        <Button type="submit" disabled={busy}>
          {busy ? 'En cours...' : classroom ? 'Modifier' : 'Créer'}
        </Button>
      </DialogFooter>
    </form>
  );
}
