import { toast } from '@/shared/toast';
import { Alert, Badge, Button, Spinner } from '@/shared/ui';
import { useRunImport, useUpdateImportPlan } from '../imports.queries';
import type { PlanUpdate } from '../imports.service';
import type { ImportKind, ImportPlan, ImportRunResult } from '../imports.types';
import { buildColumnMapping, buildValueOverrides, dimensionsToShow, errorsAlert, runLabel, summaryBadges } from '../importRules';
import { failure } from './failure';
import { PreviewTable } from './PreviewTable';
import { ColumnPanel, ValuePanel } from './ReviewPanels';

const BADGE_VARIANT = { muted: 'muted', success: 'success', danger: 'danger', warning: 'warning', info: 'info' } as const;

export function ReviewStep({ kind, schoolId, plan, onPlan, onDone, onRestart }: { kind: ImportKind; schoolId: string; plan: ImportPlan; onPlan: (p: ImportPlan) => void; onDone: (r: ImportRunResult) => void; onRestart: () => void }) {
  const update = useUpdateImportPlan(schoolId, kind, { onSuccess: onPlan, onError: (e) => toast.error(failure(e)) });
  const run = useRunImport(schoolId, kind, { onSuccess: onDone, onError: (e) => toast.error(failure(e)) });
  const busy = update.isPending || run.isPending;
  const send = (body: PlanUpdate) => update.mutate({ planId: plan.planId, body });
  const dims = dimensionsToShow(plan.dimensions);
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap gap-2">
        {summaryBadges(kind, plan.summary).map((b) => (
          <Badge key={b.text} variant={BADGE_VARIANT[b.tone]}>
            {b.text}
          </Badge>
        ))}
      </div>
      {plan.summary.errors > 0 && <Alert variant="error">{errorsAlert(kind)}</Alert>}
      <ColumnPanel plan={plan} busy={busy} onMap={(raw, column) => send({ columnMapping: buildColumnMapping(plan.columns.headers, raw, column) })} />
      {dims.map((d) => (
        <ValuePanel key={d.column} d={d} busy={busy} onChange={(raw, value) => send({ valueOverrides: buildValueOverrides(plan.dimensions, d.column, raw, value) })} />
      ))}
      {run.isPending && (
        <div className="space-y-1" aria-live="polite">
          <p className="text-sm text-slate-600">Import en cours…</p>
          <div className="h-2 overflow-hidden rounded-full bg-slate-200" role="progressbar" aria-label="Import en cours">
            <div className="h-full w-1/3 animate-pulse rounded-full bg-brand" />
          </div>
        </div>
      )}
      <PreviewTable kind={kind} rows={plan.rows} />
      <div className="flex flex-wrap justify-end gap-3">
        <Button variant="outline" onClick={onRestart} disabled={run.isPending}>
          Changer de fichier
        </Button>
        <Button onClick={() => run.mutate(plan.planId)} disabled={plan.summary.valid === 0 || busy}>
          {run.isPending && <Spinner />}
          {runLabel(kind, plan.summary.valid)}
        </Button>
      </div>
    </div>
  );
}

