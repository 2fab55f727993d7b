import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Link, useLocation, useParams, useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft, UserCheck, UserX } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { Alert, Badge, Button, Card, Input, Skeletons, Tooltip, cn } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { gradeSheetQuery, useSaveGrades } from './assessments.queries';
import { ABSENCE_KEYS, acceptGradeText, gradeValue } from './gradeRules';
import type { GradeLine } from './grading.types';

interface SheetLine extends GradeLine {
  text: string;
  dirty: boolean;
}

const toLine = (g: GradeLine): SheetLine => ({ ...g, text: g.value == null ? '' : String(g.value), dirty: false });

/**
 * The grade sheet of one assessment, typed down the column from the keyboard: Enter or the down arrow goes to
 * the next student, the up arrow to the previous one, "a" marks the student absent (and goes on), and
 * Backspace on an absence brings the grade field back.
 */
export function GradeEntryPage() {
  usePageTitle('Saisie des notes');
  const { assessmentId = '' } = useParams();
  const [params] = useSearchParams();
  const query = useQuery(gradeSheetQuery(assessmentId));
  const [lines, setLines] = useState<SheetLine[] | null>(null);
  const cells = useRef<Array<HTMLElement | null>>([]);
  const [focusRow, setFocusRow] = useState<number | null>(null);
  const save = useSaveGrades(assessmentId, {
    onSuccess: () => {
      setLines((current) => current?.map((l) => ({ ...l, dirty: false })) ?? null);
      toast.success('Notes enregistrées');
    },
    onError: (error) => toastError(error, "Erreur lors de l'enregistrement"),
  });

  // The first answer fills the sheet; later reads never overwrite what is being typed.
  useEffect(() => {
    if (query.data && lines === null) setLines(query.data.items.map(toLine));
  }, [query.data, lines]);
  useEffect(() => {
    if (focusRow == null) return;
    cells.current[focusRow]?.focus();
    setFocusRow(null);
  }, [focusRow, lines]);

  // The server's assessment, when it says it, is the one whose maximum counts.
  const title = query.data?.assessment?.title ?? params.get('title') ?? 'Évaluation';
  const maxGrade = query.data?.assessment?.maxGrade ?? (Number(params.get('maxGrade')) || 20);
  const back = new URLSearchParams();
  for (const key of ['classroomId', 'courseId', 'periodId']) if (params.get(key)) back.set(key, params.get(key)!);
  // The same sheet serves the summer assessments under their own address: the way back stays there.
  const list = useLocation().pathname.startsWith('/enseignant/vacances/') ? '/enseignant/vacances/evaluations' : '/enseignant/evaluations';
  const backTo = `${list}${back.size ? `?${back}` : ''}`;

  if (query.isError && !lines) return <Alert variant="error" title="Erreur">Impossible de charger les notes.</Alert>;
  if (!lines)
    return (
      <div className="space-y-3" aria-busy="true">
        <Skeletons count={1} className="block h-16 rounded-lg" />
        <Skeletons count={6} className="block h-12 rounded-lg" />
      </div>
    );

  const change = (index: number, next: Partial<SheetLine>) => setLines((current) => current!.map((l, i) => (i === index ? { ...l, ...next, dirty: true } : l)));
  const type = (index: number, text: string) => {
    if (!acceptGradeText(text, maxGrade)) return;
    change(index, { text, value: gradeValue(text) });
  };
  const setAbsent = (index: number, absent: boolean) => change(index, absent ? { isAbsent: true, value: null, text: '' } : { isAbsent: false, value: null, text: '' });
  const move = (index: number) => setFocusRow(Math.max(0, Math.min(lines.length - 1, index)));
  const onKey = (index: number, absent: boolean) => (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === 'ArrowDown') {
      e.preventDefault();
      move(index + 1);
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      move(index - 1);
    } else if (!absent && ABSENCE_KEYS.has(e.key)) {
      e.preventDefault();
      setAbsent(index, true);
      move(index + 1);
    } else if (absent && (e.key === 'Backspace' || e.key === 'Delete')) {
      e.preventDefault();
      setAbsent(index, false);
      setFocusRow(index);
    }
  };

  const graded = lines.filter((l) => l.value != null || l.isAbsent).length;
  const dirty = lines.filter((l) => l.dirty);
  const submit = () =>
    save.mutate(dirty.map((l) => ({ studentId: l.studentId, registrationId: l.registrationId, value: l.isAbsent ? null : l.value, isAbsent: l.isAbsent, comment: l.comment })));

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-3">
          <Link to={backTo} aria-label="Retour aux évaluations" className="rounded-md p-2 hover:bg-slate-100">
            <ArrowLeft aria-hidden className="size-5" />
          </Link>
          <div>
            <h1 className="text-xl font-semibold text-slate-900">Saisie des notes</h1>
            <p className="text-sm text-slate-600">
              {title} • /{maxGrade}
            </p>
          </div>
        </div>
        <div className="flex items-center gap-2">
          <Badge variant="info">
            {graded}/{lines.length} noté{graded > 1 ? 's' : ''}
          </Badge>
          {dirty.length > 0 && <Badge variant="warning">{dirty.length} modif.</Badge>}
          <Button onClick={submit} disabled={dirty.length === 0 || save.isPending}>
            {save.isPending ? 'Enregistrement...' : dirty.length === 0 ? 'Aucune modification' : `Enregistrer ${dirty.length} ${dirty.length > 1 ? 'notes' : 'note'}`}
          </Button>
        </div>
      </div>
      <Card className="divide-y divide-slate-100 p-2">
        {lines.map((l, i) => (
          <div key={l.studentId} className={cn('flex items-center justify-between gap-3 rounded-md px-3 py-2', l.dirty && 'bg-orange-50')} data-testid="grade-line">
            <span className="font-medium text-slate-800">
              {l.lastname} {l.firstname}
            </span>
            <div className="flex items-center gap-2">
              {l.isAbsent ? (
                <span
                  ref={(el) => {
                    cells.current[i] = el;
                  }}
                  tabIndex={0}
                  role="status"
                  aria-label={`${l.lastname} ${l.firstname} absent`}
                  onKeyDown={onKey(i, true)}
                  className="rounded-md bg-red-600 px-3 py-1 text-sm font-semibold text-white outline-none focus-visible:ring-4 focus-visible:ring-red-300"
                >
                  ABS
                </span>
              ) : (
                <>
                  <Input
                    ref={(el) => {
                      cells.current[i] = el;
                    }}
                    aria-label={`Note de ${l.lastname} ${l.firstname}`}
                    className="h-9 w-20 text-right"
                    inputMode="decimal"
                    placeholder="—"
                    value={l.text}
                    onChange={(e) => type(i, e.target.value)}
                    onKeyDown={onKey(i, false)}
                  />
                  <span className="text-sm text-slate-500">/{maxGrade}</span>
                </>
              )}
              <Tooltip content={l.isAbsent ? 'Marquer présent' : 'Marquer absent'}>
                <Button size="icon-sm" variant="ghost" aria-label={l.isAbsent ? 'Marquer présent' : 'Marquer absent'} onClick={() => setAbsent(i, !l.isAbsent)}>
                  {l.isAbsent ? <UserCheck aria-hidden /> : <UserX aria-hidden />}
                </Button>
              </Tooltip>
            </div>
          </div>
        ))}
      </Card>
    </div>
  );
}

export default GradeEntryPage;
