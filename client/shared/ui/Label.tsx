import { forwardRef, type ComponentPropsWithoutRef } from 'react';
import { Label as LabelPrimitive } from 'radix-ui';
import { cn } from './cn';

export interface LabelProps extends ComponentPropsWithoutRef<typeof LabelPrimitive.Root> {
  /** Adds the red star of a mandatory field. */
  required?: boolean;
}

export const Label = forwardRef<HTMLLabelElement, LabelProps>(function Label({ className, required, children, ...props }, ref) {
  return (
    <LabelPrimitive.Root ref={ref} className={cn('mb-1.5 inline-block text-sm font-medium text-slate-700', className)} {...props}>
      {children}
      {required && <span className="ml-0.5 text-red-600" aria-hidden>*</span>}
    </LabelPrimitive.Root>
  );
});
