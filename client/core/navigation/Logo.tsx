import { cn } from '@/shared/ui';

/** The white Norbela mark and name, drawn on the brand blue. */
export function Logo({ className }: { className?: string }) {
  return (
    <span className={cn('flex items-center gap-2.5 text-white', className)}>
      <svg viewBox="0 0 32 32" aria-hidden className="size-8 shrink-0">
        <rect width="32" height="32" rx="9" fill="#F28C28" />
        <path d="M9 23V9h3.2l7.6 9.4V9H23v14h-3.2L12.2 13.6V23z" fill="#fff" />
      </svg>
      <span className="text-lg font-bold tracking-tight">Norbela</span>
    </span>
  );
}
