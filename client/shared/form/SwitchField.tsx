import { Controller, type Control, type FieldPath, type FieldValues } from 'react-hook-form';
import { SwitchRow } from '@/shared/ui';

export interface SwitchFieldProps<TValues extends FieldValues> {
  control: Control<TValues>;
  /** A boolean field of the form. */
  name: FieldPath<TValues>;
  id: string;
  label: string;
  hint?: string;
  disabled?: boolean;
  /** Called after the field took the new value (to change another field with it). */
  onChanged?: (on: boolean) => void;
}

/** A yes/no field of a form, shown as a switch row with its label and hint. */
export function SwitchField<TValues extends FieldValues>({ control, name, id, label, hint, disabled, onChanged }: SwitchFieldProps<TValues>) {
  return (
    <Controller
      control={control}
      name={name}
      render={({ field }) => (
        <SwitchRow
          id={id}
          label={label}
          hint={hint}
          checked={Boolean(field.value)}
          disabled={disabled}
          onCheckedChange={(on) => {
            field.onChange(on);
            onChanged?.(on);
          }}
        />
      )}
    />
  );
}
