import { Skeletons, cn } from '@/shared/ui';

/** The block shown while a part of a teacher view loads: `count` grey boxes, marked busy. */
export function Skeleton({ className, count = 1 }: { className?: string; count?: number }) {
  return (
    <div className="space-y-3" aria-busy="true" data-testid="skeleton">
      <Skeletons count={count} className={cn('block rounded-lg', className)} />
    </div>
  );
}
