import { cn } from './cn';

/** A pulsing grey box standing for content being loaded; `className` gives its height, width, corners and shade. */
export function Skeleton({ className }: { className?: string }) {
  return <div className={cn('animate-pulse rounded bg-slate-100', className)} />;
}

/** `count` skeletons of the same look, in the parent's layout. */
export function Skeletons({ count, className }: { count: number; className?: string }) {
  return (
    <>
      {Array.from({ length: count }, (_, i) => (
        <Skeleton key={i} className={className} />
      ))}
    </>
  );
}
