import { cn } from '@/shared/ui';

/** Grey blocks shown while a part of a view loads. */
export function Skeleton({ className, count = 1 }: { className?: string; count?: number }) {
  return (
    <div className="space-y-3" aria-busy="true" data-testid="skeleton">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className={cn('animate-pulse rounded-lg bg-slate-100', className)} />
      ))}
    </div>
  );
}
