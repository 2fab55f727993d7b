import type { ReactNode } from 'react';
import { Field } from '@/shared/form';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';

/** The value Radix gives the "none" choice: an empty value is reserved for "nothing selected". */
const NONE = '__none__';

export interface ChoiceSelectProps {
  id: string;
  label: string;
  value: string | null;
  onChange: (value: string | null) => void;
  options: { value: string; label: string }[];
  placeholder: string;
  /** Offers a first choice meaning none, sent as null. */
  noneLabel?: string;
  help?: ReactNode;
  required?: boolean;
  disabled?: boolean;
  /** The field's message (marks the control invalid). */
  error?: string;
}

/** A select of a form whose value may be none. */
export function ChoiceSelect({ id, label, value, onChange, options, placeholder, noneLabel, help, required, disabled, error }: ChoiceSelectProps) {
  return (
    <Field id={id} label={label} help={help} required={required} error={error}>
      <Select value={value ?? (noneLabel ? NONE : '')} onValueChange={(v) => onChange(v === NONE ? null : v)} disabled={disabled}>
        <SelectTrigger id={id} aria-invalid={!!error} aria-describedby={error ? `${id}-error` : undefined}>
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {noneLabel && <SelectItem value={NONE}>{noneLabel}</SelectItem>}
          {options.map((o) => (
            <SelectItem key={o.value} value={o.value}>
              {o.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </Field>
  );
}
