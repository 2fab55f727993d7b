import type { ComponentProps } from 'react';
import { Input } from '@/shared/ui';

/** The props of a typed input: the text as typed, and its change. */
export type TypedInputProps = Omit<ComponentProps<typeof Input>, 'type' | 'value' | 'onChange'> & {
  value: string;
  onValueChange: (value: string) => void;
};

/** An amount typed in whole francs (the text as typed; the form's rules read it). */
export function MoneyInput({ value, onValueChange, min = 0, ...rest }: TypedInputProps) {
  return <Input type="number" inputMode="numeric" min={min} value={value} onChange={(e) => onValueChange(e.target.value)} {...rest} />;
}
