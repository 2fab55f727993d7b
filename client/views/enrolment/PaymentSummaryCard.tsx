import { Badge, Card, cn } from '@/shared/ui';
import { money } from '@/shared/list';
import { progressCardText } from './displayRules';
import type { PaymentSummaryFigures } from './types';

/** "Resume des paiements": what is due, paid and left, and the progress as the server gives it. */
export function PaymentSummaryCard({ summary, studentName, classroomName, className }: {
  summary: PaymentSummaryFigures;
  studentName?: string;
  classroomName?: string;
  className?: string;
}) {
  return (
    <Card className={cn('space-y-4 p-5', className)}>
      <div className="flex items-center justify-between gap-2">
        <h3 className="font-semibold text-slate-900">Resume des paiements</h3>
        {summary.isFullyPaid && <Badge variant="success">Solde</Badge>}
      </div>
      {(studentName || classroomName) && (
        <div className="space-y-0.5 text-sm text-slate-600">
          {studentName && (
            <p>
              Eleve : <span className="font-medium text-slate-900">{studentName}</span>
            </p>
          )}
          {classroomName && (
            <p>
              Classe : <span className="font-medium text-slate-900">{classroomName}</span>
            </p>
          )}
        </div>
      )}
      <dl className="grid grid-cols-3 gap-3">
        <Figure label="Total du" value={money(summary.totalFee)} className="text-slate-900" />
        <Figure label="Paye" value={money(summary.totalPaid)} className="text-emerald-600" />
        <Figure label="Reste" value={money(summary.remaining)} className="text-orange-600" />
      </dl>
      {summary.progress !== null && summary.progress !== undefined && (
        <div>
          <div className="mb-1 flex justify-between text-sm">
            <span className="text-slate-600">Progression</span>
            <span className="font-semibold text-brand">{progressCardText(summary.progress)}</span>
          </div>
          <div className="h-2 overflow-hidden rounded-full bg-slate-100" role="progressbar" aria-valuenow={summary.progress} aria-valuemin={0} aria-valuemax={100}>
            <div className="h-full rounded-full bg-brand" style={{ width: `${Math.min(100, Math.max(0, summary.progress))}%` }} />
          </div>
        </div>
      )}
    </Card>
  );
}

function Figure({ label, value, className }: { label: string; value: string; className: string }) {
  return (
    <div className="rounded-lg bg-slate-50 p-3">
      <dt className="text-xs font-medium text-slate-500">{label}</dt>
      <dd className={cn('mt-1 text-base font-bold tabular-nums', className)}>{value}</dd>
    </div>
  );
}
