import type { HTMLAttributes } from 'react';
import { cn } from './cn';

export const badgeVariants = {
  default: 'bg-brand text-white',
  secondary: 'bg-brand-orange text-white',
  outline: 'border border-slate-300 text-slate-700 bg-white',
  muted: 'bg-slate-100 text-slate-700',
  success: 'bg-emerald-100 text-emerald-800',
  warning: 'bg-amber-100 text-amber-800',
  danger: 'bg-red-100 text-red-800',
  info: 'bg-sky-100 text-sky-800',
} as const;

export type BadgeVariant = keyof typeof badgeVariants;

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
}

export function Badge({ variant = 'default', className, ...props }: BadgeProps) {
  return (
    <span
      className={cn(
        'inline-flex items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-semibold whitespace-nowrap [&_svg]:size-3',
        badgeVariants[variant],
        className,
      )}
      {...props}
    />
  );
}
