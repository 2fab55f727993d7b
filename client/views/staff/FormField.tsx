import type { ReactNode } from 'react';
import { Label, cn } from '@/shared/ui';

/** A labelled field with its help or error line; a label ending in " *" gets the red star. */
export function Field({ id, label, help, error, children, className }: { id: string; label: string; help?: string; error?: string; children: ReactNode; className?: string }) {
  const required = label.endsWith(' *');
  return (
    <div className={cn('space-y-0.5', className)}>
      <Label htmlFor={id} required={required}>
        {required ? label.slice(0, -2) : label}
      </Label>
      {children}
      {error ? <p className="text-xs text-red-600">{error}</p> : help && <p className="text-xs text-slate-500">{help}</p>}
    </div>
  );
}
