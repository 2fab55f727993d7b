export { Field, type FieldProps } from './Field';
export { PasswordInput } from './PasswordInput';
