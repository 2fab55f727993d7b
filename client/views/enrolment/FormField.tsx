import type { ReactNode } from 'react';
import { FieldError, Label } from '@/shared/ui';

/** A label, its control, an optional help line and the field's message. */
export function FormField({ id, label, required, error, help, children, className }: {
  id: string;
  label: string;
  required?: boolean;
  error?: string;
  help?: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  return (
    <div className={className ?? 'space-y-1.5'}>
      <Label htmlFor={id} required={required}>
        {label}
      </Label>
      {children}
      {help && <p className="text-xs text-slate-500">{help}</p>}
      <FieldError id={`${id}-error`} message={error} />
    </div>
  );
}
