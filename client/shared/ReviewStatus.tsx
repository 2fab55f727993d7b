import { CheckCircle2, Clock, Users, XCircle } from 'lucide-react';
import { cn } from '@/shared/ui';
import { StatCard } from './StatCard';

/** The statuses of a request under review, and `all` for no filter. */
export type ReviewStatus = 'all' | 'pending' | 'approved' | 'rejected';
export interface ReviewStatusOption {
  value: ReviewStatus;
  label: string;
}
export type ReviewCounts = Record<ReviewStatus, number>;

const label = (options: readonly ReviewStatusOption[], status: ReviewStatus) => options.find((o) => o.value === status)?.label ?? '';

/** The four counters of a list of requests under review: the total, then each status under its filter's label. */
export function ReviewStatCards({ options, counts }: { options: readonly ReviewStatusOption[]; counts: ReviewCounts }) {
  return (
    <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
      <StatCard title="Total" value={counts.all} icon={Users} color="blue" />
      <StatCard title={label(options, 'pending')} value={counts.pending} icon={Clock} color="amber" />
      <StatCard title={label(options, 'approved')} value={counts.approved} icon={CheckCircle2} color="green" />
      <StatCard title={label(options, 'rejected')} value={counts.rejected} icon={XCircle} color="red" />
    </div>
  );
}

/** The status filter of such a list: one button pressed, each with its count when `counts` is given. */
export function ReviewStatusButtons({ options, value, onChange, counts }: {
  options: readonly ReviewStatusOption[];
  value: string;
  onChange: (status: ReviewStatus) => void;
  counts?: ReviewCounts;
}) {
  return (
    <div className="flex flex-wrap gap-1.5" role="group" aria-label="Statut">
      {options.map((f) => (
        <button
          key={f.value}
          type="button"
          aria-pressed={value === f.value}
          onClick={() => onChange(f.value)}
          className={cn(
            'flex cursor-pointer items-center gap-1.5 rounded-lg border px-3 py-1.5 text-sm font-medium transition-colors',
            value === f.value ? 'border-brand bg-brand text-white' : 'border-slate-200 bg-white text-slate-600 hover:bg-slate-50',
          )}
        >
          {f.label}
          {counts && (
            <span className={cn('rounded-full px-1.5 text-[11px] font-semibold tabular-nums', value === f.value ? 'bg-white/20 text-white' : 'bg-slate-100 text-slate-600')}>
              {counts[f.value]}
            </span>
          )}
        </button>
      ))}
    </div>
  );
}
