import { STEP_NUMBER, STEP_PERCENT, type ImportStep } from '../importRules';

export function ProgressHeader({ step }: { step: ImportStep }) {
  const percent = STEP_PERCENT[step];
  return (
    <div className="space-y-1">
      <div className="flex justify-between text-xs text-slate-600">
        <span>Étape {STEP_NUMBER[step]} / 3</span>
        <span>{percent}%</span>
      </div>
      <div className="h-2 overflow-hidden rounded-full bg-slate-200" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className="h-full rounded-full bg-brand transition-all" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

