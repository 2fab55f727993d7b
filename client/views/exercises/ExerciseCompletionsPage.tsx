import { useState } from 'react';
import { Link, useLocation, useNavigate, useParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent, CardHeader, CardTitle, Checkbox, cn } from '@/shared/ui';
import { FailedState, TeacherSkeleton } from '@/views/sessions';
import { exerciseCompletionsQuery, useSaveCompletions } from './exercises.queries';
import { changedLines, completionLines, counterText, setAll, toggleLine, type CompletionLineState } from './exerciseRules';
import type { ExerciseCompletions } from './exercises.types';

function CompletionList({ exerciseId, answer }: { exerciseId: string; answer: ExerciseCompletions }) {
  const navigate = useNavigate();
  const [lines, setLines] = useState<CompletionLineState[]>(() => completionLines(answer.items ?? []));
  const save = useSaveCompletions(exerciseId);
  const counter = counterText(lines);
  const changes = changedLines(lines);
  const submit = () =>
    save.mutate(changes, {
      onSuccess: () => {
        toast.success('Suivi enregistré');
        navigate(-1);
      },
      onError: (error) => toast.error(errorText(error, 'Erreur lors de la sauvegarde')),
    });
  return (
    <>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="text-sm text-slate-700">
          <span className="font-semibold">{counter.done}</span>
          {counter.changes && <span className="ml-2 text-amber-700">{counter.changes}</span>}
        </div>
        <div className="flex gap-2">
          <Button size="sm" variant="outline" onClick={() => setLines(setAll(lines, true))}>
            Tout cocher
          </Button>
          <Button size="sm" variant="outline" onClick={() => setLines(setAll(lines, false))}>
            Tout décocher
          </Button>
        </div>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Élèves</CardTitle>
        </CardHeader>
        <CardContent className="space-y-1">
          {lines.map((line) => (
            <div
              key={line.studentId}
              data-testid="completion-line"
              className={cn('flex cursor-pointer items-center justify-between rounded-md px-3 py-2 hover:bg-slate-50', line.changed && 'bg-amber-50')}
              onClick={() => setLines((current) => toggleLine(current, line.studentId))}
            >
              <span className="text-sm text-slate-800">
                {line.lastname} {line.firstname}
              </span>
              {/* The box reports the click to the line only: one click toggles once. */}
              <Checkbox
                checked={line.isCompleted}
                aria-label={`${line.lastname} ${line.firstname}`}
                onClick={(e) => {
                  e.stopPropagation();
                  setLines((current) => toggleLine(current, line.studentId));
                }}
                onCheckedChange={() => undefined}
              />
            </div>
          ))}
        </CardContent>
      </Card>
      <div className="flex justify-end">
        <Button disabled={changes.length === 0 || save.isPending} onClick={submit}>
          {save.isPending ? 'Enregistrement...' : 'Enregistrer'}
        </Button>
      </div>
    </>
  );
}

/** Which students did an exercise: one line per student, saved together. */
export function ExerciseCompletionsPage() {
  usePageTitle("Suivi de l'exercice");
  const { exerciseId = '' } = useParams();
  const completions = useQuery(exerciseCompletionsQuery(exerciseId));
  // The same screen follows the summer exercises under their own address: the way back stays there.
  const back = useLocation().pathname.startsWith('/enseignant/vacances/') ? '/enseignant/vacances/exercices' : '/enseignant/exercices';
  return (
    <div className="space-y-6">
      <div className="space-y-1">
        <Link to={back} className="inline-flex items-center gap-1 text-sm text-brand hover:underline">
          <ArrowLeft className="size-4" /> Exercices
        </Link>
        <h1 className="text-2xl font-bold text-slate-900">Suivi de l'exercice</h1>
        {completions.data && <p className="text-slate-600">{completions.data.exercise?.title}</p>}
      </div>
      {completions.isLoading ? (
        <TeacherSkeleton className="h-12" count={4} />
      ) : completions.isError || !completions.data ? (
        <FailedState title="Erreur" text={errorText(completions.error, 'Erreur de chargement')} />
      ) : (
        <CompletionList key={exerciseId} exerciseId={exerciseId} answer={completions.data} />
      )}
    </div>
  );
}
