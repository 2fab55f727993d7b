import { Link } from 'react-router';
import { Pencil, Trash2 } from 'lucide-react';
import { Button, Card, CardContent, buttonClass, cn } from '@/shared/ui';
import { completionRate, isDue, shortDate } from './exerciseRules';
import type { Exercise } from './exercises.types';

export interface ExerciseCardProps {
  exercise: Exercise;
  /** The follow-up screen of this exercise. */
  followUp: string;
  onEdit: () => void;
  onDelete: () => void;
}

/** One exercise: title, description, dates, completion rate and its actions. */
export function ExerciseCard({ exercise, followUp, onEdit, onDelete }: ExerciseCardProps) {
  return (
    <Card data-testid="exercise-card">
      <CardContent className="flex items-start justify-between gap-4 p-4">
        <div className="min-w-0 space-y-1">
          <div className="font-semibold text-slate-900">{exercise.title}</div>
          {exercise.description && <p className="line-clamp-2 text-sm text-slate-600">{exercise.description}</p>}
          <div className="flex flex-wrap gap-3 text-xs text-slate-500">
            <span>{shortDate(exercise.date)}</span>
            {exercise.dueDate && <span className={cn(isDue(exercise.dueDate) && 'font-bold text-red-600')}>{shortDate(exercise.dueDate)}</span>}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-3">
          <div className="text-right">
            <div className="text-lg font-bold text-brand">{completionRate(exercise.completionCount, exercise.totalStudents)}%</div>
            <div className="text-xs text-slate-500">
              {exercise.completionCount}/{exercise.totalStudents}
            </div>
          </div>
          <Link className={buttonClass('outline', 'sm')} to={followUp}>
            Suivi
          </Link>
          <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${exercise.title}`} onClick={onEdit}>
            <Pencil />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${exercise.title}`} onClick={onDelete}>
            <Trash2 />
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
