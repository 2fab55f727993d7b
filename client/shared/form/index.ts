export { Field, type FieldProps } from './Field';
export { PasswordInput } from './PasswordInput';
export { useZodForm, checkedSubmit } from './useZodForm';
export { MoneyInput, type TypedInputProps } from './MoneyInput';
export { DateInput } from './DateInput';
export { SwitchField, type SwitchFieldProps } from './SwitchField';
