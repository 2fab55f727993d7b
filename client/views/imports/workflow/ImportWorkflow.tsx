import { useState } from 'react';
import type { ImportKind, ImportPlan, ImportRunResult } from '../imports.types';
import type { ImportStep } from '../importRules';
import { ImportReport } from './ImportReport';
import { ProgressHeader } from './ProgressHeader';
import { ReviewStep } from './ReviewStep';
import { UploadStep } from './UploadStep';

/** One import (students, teachers or fees): upload and analysis, review and corrections, run and report. */
export function ImportWorkflow({ kind, schoolId }: { kind: ImportKind; schoolId: string }) {
  const [plan, setPlan] = useState<ImportPlan | null>(null);
  const [result, setResult] = useState<ImportRunResult | null>(null);
  const step: ImportStep = result ? 'done' : plan ? 'review' : 'upload';
  const restart = () => {
    setPlan(null);
    setResult(null);
  };
  return (
    <div className="space-y-4">
      <ProgressHeader step={step} />
      {step === 'upload' && <UploadStep kind={kind} schoolId={schoolId} onPlan={setPlan} />}
      {step === 'review' && plan && <ReviewStep kind={kind} schoolId={schoolId} plan={plan} onPlan={setPlan} onDone={setResult} onRestart={restart} />}
      {step === 'done' && result && <ImportReport kind={kind} result={result} onRestart={restart} />}
    </div>
  );
}
