import { cn } from '@/shared/ui';

/** The white Norbela logo, drawn on the brand blue. */
export function Logo({ className }: { className?: string }) {
  return <img src="/logo-white.svg" alt="Norbela" className={cn('h-9 w-auto', className)} />;
}
