import { useForm, type DefaultValues, type FieldValues, type UseFormReturn } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import type { z } from 'zod';

/** A form whose values are checked by a zod schema (messages from the schema, in French). */
export function useZodForm<TValues extends FieldValues>(schema: z.ZodType<TValues, TValues>, defaultValues: DefaultValues<TValues>): UseFormReturn<TValues> {
  return useForm<TValues>({ resolver: zodResolver(schema), defaultValues });
}

/**
 * The `onSubmit` of a `FormDialog` for such a form: checks every field (their messages show), answers `false`
 * to keep the dialog open when one is wrong, else sends the values.
 */
export function checkedSubmit<TValues extends FieldValues>(form: UseFormReturn<TValues>, send: (values: TValues) => Promise<unknown>) {
  return async (): Promise<boolean | void> => {
    if (!(await form.trigger())) return false;
    await send(form.getValues());
  };
}
