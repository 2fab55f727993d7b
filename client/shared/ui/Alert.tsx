import type { HTMLAttributes, ReactNode } from 'react';
import { CircleAlert, Info, TriangleAlert, CircleCheck } from 'lucide-react';
import { cn } from './cn';

const variants = {
  error: { box: 'border-red-300 bg-red-50 text-red-800', icon: CircleAlert },
  info: { box: 'border-sky-200 bg-sky-50 text-sky-900', icon: Info },
  warning: { box: 'border-amber-300 bg-amber-50 text-amber-900', icon: TriangleAlert },
  success: { box: 'border-emerald-200 bg-emerald-50 text-emerald-900', icon: CircleCheck },
} as const;

export interface AlertProps extends Omit<HTMLAttributes<HTMLDivElement>, 'title'> {
  variant?: keyof typeof variants;
  title?: ReactNode;
}

/** A framed message inside a page or dialog; errors are announced to screen readers at once. */
export function Alert({ variant = 'info', title, className, children, ...props }: AlertProps) {
  const { box, icon: Icon } = variants[variant];
  return (
    <div
      role={variant === 'error' ? 'alert' : 'status'}
      className={cn('flex gap-3 rounded-lg border px-4 py-3 text-sm', box, className)}
      {...props}
    >
      <Icon aria-hidden className="mt-0.5 size-4 shrink-0" />
      <div className="min-w-0 flex-1">
        {title && <p className="font-semibold">{title}</p>}
        {children && <div className={cn(title && 'mt-0.5')}>{children}</div>}
      </div>
    </div>
  );
}
