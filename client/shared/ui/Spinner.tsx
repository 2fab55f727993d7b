import { LoaderCircle } from 'lucide-react';
import { cn } from './cn';

const sizes = { sm: 'size-4', md: 'size-6', lg: 'size-10' } as const;

export interface SpinnerProps {
  size?: keyof typeof sizes;
  className?: string;
  /** Text read by screen readers; also shown beside the wheel when `showLabel` is set. */
  label?: string;
  showLabel?: boolean;
}

export function Spinner({ size = 'md', className, label = 'Chargement…', showLabel = false }: SpinnerProps) {
  return (
    <span role="status" className={cn('inline-flex items-center gap-2 text-brand', className)}>
      <LoaderCircle aria-hidden className={cn('animate-spin', sizes[size])} />
      {showLabel ? <span className="text-sm text-slate-600">{label}</span> : <span className="sr-only">{label}</span>}
    </span>
  );
}

/** A centred wheel filling the space of a view or card that is loading. */
export function LoadingBlock({ label = 'Chargement…', className }: { label?: string; className?: string }) {
  return (
    <div className={cn('flex min-h-40 items-center justify-center', className)}>
      <Spinner size="lg" label={label} showLabel />
    </div>
  );
}
