import type { SubjectProgram } from '../programmes.types';
import { ProgressBar } from '../ProgressBar';
import { PacingBadge } from './ProgramChapter';

export function ProgramProgress({ program }: { program: SubjectProgram }) {
  const pacing = program.pacing;
  return (
    <div className="space-y-1 rounded-lg bg-slate-50 p-3 text-sm text-slate-700">
      <ProgressBar percent={program.progressPercent} />
      <div>
        {program.doneLeafCount}/{program.leafCount} élément(s) traité(s)
      </div>
      {pacing && (
        <div className="flex flex-wrap items-center gap-2">
          <span>
            Temps réel: {pacing.realHours}h / {pacing.plannedHours}h prévu(s) · {pacing.sessionCount} séance(s)
          </span>
          <span>
            Contenu traité {pacing.contentDonePercent}% · temps consommé {pacing.budgetConsumedPercent}%
          </span>
          <PacingBadge status={pacing.status} />
        </div>
      )}
    </div>
  );
}

