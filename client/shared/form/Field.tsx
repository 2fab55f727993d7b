import type { ReactNode } from 'react';
import { FieldError, Label, cn } from '@/shared/ui';

export interface FieldProps {
  /** The control's id: the label points at it, the message is `<id>-error`. */
  id: string;
  label: ReactNode;
  /** Adds the red star. */
  required?: boolean;
  /** The field's message; it takes the place of the help line while shown. */
  error?: string;
  help?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A label, its control, then the field's message or else its help line. */
export function Field({ id, label, required, error, help, className, children }: FieldProps) {
  return (
    <div className={cn('space-y-1.5', className)}>
      <Label htmlFor={id} required={required}>
        {label}
      </Label>
      {children}
      {error ? <FieldError id={`${id}-error`} message={error} /> : help && <p className="text-xs text-slate-500">{help}</p>}
    </div>
  );
}
