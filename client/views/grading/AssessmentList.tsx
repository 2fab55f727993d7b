import { useMemo } from 'react';
import { Link } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { ClipboardList, Pencil, Trash2 } from 'lucide-react';
import { Badge, Button, Card, CardHeader, CardTitle, Skeletons, buttonClass, cn } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { assessmentsQuery, useDeleteAssessment } from './assessments.queries';
import { notesLabel } from './gradeRules';
import type { Assessment } from './grading.types';

/** What differs between the school-year and the summer lists: their texts and where the grade sheet lives. */
export interface AssessmentListWording {
  /** The list's own address; the grade sheet is at `{base}/{id}/notes`. */
  base: string;
  empty: string;
  deleted: string;
  confirm: (title: string) => string;
}

export const SCHOOL_YEAR_WORDING: AssessmentListWording = {
  base: '/enseignant/evaluations',
  empty: 'Aucune évaluation pour cette période.',
  deleted: 'Évaluation supprimée',
  confirm: (title) => `Supprimer l'évaluation "${title}" ?`,
};

export interface AssessmentListProps {
  courseId: string;
  classroomId: string;
  periodId: string;
  onEdit: (a: Assessment) => void;
  wording?: AssessmentListWording;
}

/** The assessments of one course, class and period, one card per category in order of first occurrence. */
export function AssessmentList({ courseId, classroomId, periodId, onEdit, wording = SCHOOL_YEAR_WORDING }: AssessmentListProps) {
  const query = useQuery(assessmentsQuery(courseId, classroomId, periodId));
  const remove = useDeleteAssessment({
    onSuccess: () => void toast.success(wording.deleted),
    onError: (error) => toastError(error, 'Erreur lors de la suppression'),
  });
  const groups = useMemo(() => {
    const byCategory = new Map<string, Assessment[]>();
    for (const a of query.data ?? []) byCategory.set(a.category.name, [...(byCategory.get(a.category.name) ?? []), a]);
    return [...byCategory.entries()];
  }, [query.data]);
  if (query.isLoading) return <Skeletons count={2} className="block h-24 rounded-lg" />;
  if (groups.length === 0) return <p className="rounded-lg border border-dashed border-slate-300 p-6 text-center text-slate-500">{wording.empty}</p>;
  const back = new URLSearchParams({ classroomId, courseId, periodId }).toString();
  return (
    <div className="space-y-4">
      {groups.map(([category, items]) => (
        <Card key={category}>
          <CardHeader>
            <CardTitle className="flex items-center gap-2 text-base">
              <ClipboardList aria-hidden className="size-4 text-brand" /> {category}
            </CardTitle>
          </CardHeader>
          <ul className="divide-y divide-slate-100 px-6 pb-4">
            {items.map((a) => (
              <li key={a.id} className="flex flex-wrap items-center justify-between gap-3 py-3" data-testid="assessment-line">
                <div>
                  <p className="font-medium text-slate-900">{a.title}</p>
                  <p className="text-sm text-slate-500">
                    {a.date} • /{a.maxGrade}
                    {a.coefficient !== 1 && <> • Coeff. {a.coefficient}</>}
                  </p>
                </div>
                <div className="flex items-center gap-2">
                  <Badge variant="muted">{notesLabel(a.gradesCount)}</Badge>
                  <Link
                    className={cn(buttonClass('outline', 'sm'))}
                    to={`${wording.base}/${encodeURIComponent(a.id)}/notes?${new URLSearchParams({ title: a.title, maxGrade: String(a.maxGrade) })}&${back}`}
                  >
                    Saisir notes
                  </Link>
                  <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${a.title}`} onClick={() => onEdit(a)}>
                    <Pencil aria-hidden />
                  </Button>
                  <Button
                    size="icon-sm"
                    variant="ghost"
                    aria-label={`Supprimer ${a.title}`}
                    className="text-red-600 hover:bg-red-50"
                    onClick={() => window.confirm(wording.confirm(a.title)) && remove.mutate(a.id)}
                  >
                    <Trash2 aria-hidden />
                  </Button>
                </div>
              </li>
            ))}
          </ul>
        </Card>
      ))}
    </div>
  );
}
