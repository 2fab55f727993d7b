import { cn } from '@/shared/ui';
import { ALL_PAID_MONTHS, SCHOOL_YEAR_MONTHS, paidMonthsFooter, togglePaidMonth } from './staffRules';

/** Twelve month toggles in school-year order; the value keeps the order of the clicks. */
export function PaidMonthsSelector({ value, onChange }: { value: number[]; onChange: (months: number[]) => void }) {
  return (
    <div className="space-y-2">
      <div className="flex items-center justify-between">
        <span className="text-sm font-medium text-slate-700">Mois payés</span>
        <div className="flex items-center gap-1 text-xs">
          <button type="button" className="cursor-pointer text-brand hover:underline" onClick={() => onChange([...ALL_PAID_MONTHS])}>
            Tout sélectionner
          </button>
          <span className="text-slate-300">|</span>
          <button type="button" className="cursor-pointer text-brand hover:underline" onClick={() => onChange([])}>
            Tout désélectionner
          </button>
        </div>
      </div>
      <div className="grid grid-cols-6 gap-1.5">
        {SCHOOL_YEAR_MONTHS.map(({ month, label }) => {
          const on = value.includes(month);
          return (
            <button
              key={month}
              type="button"
              aria-pressed={on}
              onClick={() => onChange(togglePaidMonth(value, month))}
              className={cn(
                'cursor-pointer rounded-md border px-2 py-1.5 text-xs font-medium transition-colors',
                on ? 'border-brand bg-brand text-white' : 'border-slate-200 bg-white text-slate-600 hover:bg-slate-50',
              )}
            >
              {label}
            </button>
          );
        })}
      </div>
      <p className="text-xs text-slate-500">{paidMonthsFooter(value.length)}</p>
    </div>
  );
}
