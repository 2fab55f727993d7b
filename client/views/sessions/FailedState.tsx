import { Alert } from '@/shared/ui';

/** A view that could not read its data: a title and a line of text. */
export function FailedState({ title, text }: { title: string; text: string }) {
  return (
    <Alert variant="error" title={title}>
      {text}
    </Alert>
  );
}
