import { Input } from '@/shared/ui';
import type { TypedInputProps } from './MoneyInput';

/** A calendar date typed as YYYY-MM-DD. */
export function DateInput({ value, onValueChange, ...rest }: TypedInputProps) {
  return <Input type="date" value={value} onChange={(e) => onValueChange(e.target.value)} {...rest} />;
}
