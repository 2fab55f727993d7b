import { useState, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { CheckSquare, ChevronDown, ChevronRight, Square } from 'lucide-react';
import { toastError } from '@/shared/toast';
import { Badge, Card, CardContent, CardHeader, CardTitle, cn } from '@/shared/ui';
import { Skeleton } from '../Skeleton';
import { courseProgramQuery, useSetProgramItems } from '../sessions.queries';
import { shownItems, toggledLeafIds, type ShownItem } from '../programRules';

const PACING = {
  behind: { text: 'En retard', variant: 'danger' },
  ahead: { text: 'En avance', variant: 'success' },
  on_track: { text: 'À jour', variant: 'info' },
} as const;

export const PROGRAM_HELP =
  "Cochez le(s) élément(s) travaillé(s) pendant cette séance. Un élément peut s'étaler sur plusieurs séances : il est clôturé quand vous passez au suivant.";

function Leaf({ shown, depth, disabled, onToggle }: { shown: ShownItem; depth: number; disabled: boolean; onToggle: () => void }) {
  const { item, coveredHere } = shown;
  const inProgressElsewhere = !coveredHere && item.status === 'in_progress';
  const meta = [inProgressElsewhere ? 'en cours' : null, item.sessionCount > 0 ? `${item.sessionCount} séance(s)` : null].filter(Boolean).join(' · ');
  const Box = coveredHere ? CheckSquare : Square;
  return (
    <div style={{ paddingLeft: depth * 16 }}>
      <button
        type="button"
        disabled={disabled}
        aria-pressed={coveredHere}
        onClick={onToggle}
        className={cn(
          'flex w-full items-center gap-2 rounded-md border px-3 py-2 text-left text-sm transition disabled:cursor-not-allowed',
          coveredHere && 'border-emerald-300 bg-emerald-50 text-emerald-900',
          inProgressElsewhere && 'border-amber-300 bg-amber-50 text-amber-900',
          !coveredHere && !inProgressElsewhere && 'border-slate-200 bg-white text-slate-800 hover:bg-slate-50',
        )}
      >
        <Box className="h-4 w-4 shrink-0" aria-hidden />
        <span className="flex-1">{item.title}</span>
        {meta && <span className="text-xs opacity-80">{meta}</span>}
      </button>
    </div>
  );
}

function Branch({ shown, depth, children }: { shown: ShownItem; depth: number; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <div className="space-y-1.5">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        style={{ paddingLeft: 8 + depth * 16 }}
        className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm font-semibold text-slate-800 hover:bg-slate-50"
      >
        <Chevron className="h-4 w-4" aria-hidden />
        <span className="flex-1">{shown.item.title}</span>
        <span className="text-xs font-normal text-slate-500">{shown.openCount === 0 ? '✓' : `${shown.openCount} à traiter`}</span>
      </button>
      {open && children}
    </div>
  );
}

/** The programme of the class's course: the teacher ticks what this session covered. */
export function ProgramCard({ sessionId, classroomId, courseId, completed }: { sessionId: string; classroomId: string; courseId: string; completed: boolean }) {
  const { data: program, isLoading, isError } = useQuery(courseProgramQuery(classroomId, courseId));
  const save = useSetProgramItems(sessionId, classroomId, courseId);
  if (isLoading) return <Skeleton className="h-40" />;
  if (isError || !program) return null;

  const toggle = (leafId: string) => {
    if (save.isPending || completed) return;
    save.mutate(toggledLeafIds(program.items ?? [], sessionId, leafId), {
      onError: (error) => toastError(error, "Impossible d'enregistrer la progression"),
    });
  };
  const render = (items: ShownItem[], depth: number): ReactNode =>
    items.map((shown) =>
      shown.item.isLeaf ? (
        <Leaf key={shown.item.id} shown={shown} depth={depth} disabled={save.isPending || completed} onToggle={() => toggle(shown.item.id)} />
      ) : (
        <Branch key={shown.item.id} shown={shown} depth={depth}>
          {render(shown.children, depth + 1)}
        </Branch>
      ),
    );

  const visible = shownItems(program.items ?? [], sessionId);
  const pacing = program.pacing ? PACING[program.pacing.status as keyof typeof PACING] : undefined;
  return (
    <Card>
      <CardHeader className="space-y-2">
        <div className="flex flex-wrap items-center gap-2">
          <CardTitle>Programme</CardTitle>
          {pacing && <Badge variant={pacing.variant}>{pacing.text}</Badge>}
          <span className="text-sm font-semibold text-brand">{program.progressPercent ?? 0}%</span>
          {program.pacing && (
            <span className="text-xs text-slate-500">
              {program.pacing.realHours}h passées / {program.pacing.plannedHours}h prévues
            </span>
          )}
        </div>
        <p className="text-xs text-slate-500">{PROGRAM_HELP}</p>
      </CardHeader>
      <CardContent className="space-y-1.5">
        {(program.items ?? []).length === 0 ? (
          <p className="text-sm text-slate-500">Aucun élément dans le programme de cette matière.</p>
        ) : visible.length === 0 ? (
          <p className="text-sm text-slate-500">Tout le programme a déjà été traité.</p>
        ) : (
          render(visible, 0)
        )}
      </CardContent>
    </Card>
  );
}
