import { Search, RefreshCw } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, cn } from '@/shared/ui';

/** The value of a filter selector meaning "no filter" (sent as no parameter). */
export const ALL = '__all__';

/** Filter value → request parameter: `__all__` and "" mean none. */
export function filterParam(value: string | undefined): string | undefined {
  return !value || value === ALL ? undefined : value;
}

export function SearchField({ value, onChange, placeholder, className, autoFocus, label }: {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  className?: string;
  autoFocus?: boolean;
  label?: string;
}) {
  return (
    <div className={cn('relative min-w-56 flex-1', className)}>
      <Search aria-hidden className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-slate-400" />
      <Input
        type="search"
        aria-label={label ?? placeholder}
        placeholder={placeholder}
        value={value}
        autoFocus={autoFocus}
        onChange={(e) => onChange(e.target.value)}
        className="pl-9"
      />
    </div>
  );
}

export interface FilterOption {
  value: string;
  label: string;
}

export function FilterSelect({ value, onChange, options, placeholder, label, className, disabled }: {
  value: string;
  onChange: (value: string) => void;
  options: FilterOption[];
  placeholder: string;
  label?: string;
  className?: string;
  disabled?: boolean;
}) {
  return (
    <Select value={value || undefined} onValueChange={onChange} disabled={disabled}>
      <SelectTrigger aria-label={label ?? placeholder} className={cn('w-48', className)}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        {options.map((o) => (
          <SelectItem key={o.value} value={o.value}>
            {o.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

/** Segmented buttons (status tabs): one is pressed. */
export function SegmentedFilter({ value, onChange, options, label }: {
  value: string;
  onChange: (value: string) => void;
  options: FilterOption[];
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="inline-flex flex-wrap rounded-lg border border-slate-200 bg-slate-100 p-1">
      {options.map((o) => {
        const active = o.value === value;
        return (
          <button
            key={o.value}
            type="button"
            aria-pressed={active}
            onClick={() => onChange(o.value)}
            className={cn(
              'rounded-md px-3 py-1.5 text-sm font-medium transition-colors',
              active ? 'bg-white text-brand shadow-sm' : 'text-slate-600 hover:text-slate-900',
            )}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}

export function RefreshButton({ onClick, busy, label = 'Actualiser' }: { onClick: () => void; busy?: boolean; label?: string }) {
  return (
    <Button variant="outline" size="icon" aria-label={label} title={label} disabled={busy} onClick={onClick}>
      <RefreshCw aria-hidden className={cn('size-4', busy && 'animate-spin')} />
    </Button>
  );
}

/** The bar above a table: filters on the left, buttons on the right. */
export function FilterBar({ children, actions, className }: { children: ReactNode; actions?: ReactNode; className?: string }) {
  return (
    <div className={cn('flex flex-wrap items-center gap-3 pb-4', className)}>
      {children}
      {actions && <div className="ml-auto flex flex-wrap items-center gap-2">{actions}</div>}
    </div>
  );
}
