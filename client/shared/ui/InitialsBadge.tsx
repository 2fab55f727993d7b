import { initials } from '@/shared/format';
import { cn } from './cn';

const sizes = { sm: 'size-9 text-sm', md: 'size-11 text-base', lg: 'size-20 text-2xl' } as const;

export interface InitialsBadgeProps {
  firstname?: string | null;
  lastname?: string | null;
  email?: string | null;
  /** Fixed text instead of computed initials. */
  text?: string;
  size?: keyof typeof sizes;
  className?: string;
}

/** A round badge with a person's initials ("?" when nothing is known). */
export function InitialsBadge({ firstname, lastname, email, text, size = 'sm', className }: InitialsBadgeProps) {
  return (
    <span
      aria-hidden
      className={cn('flex shrink-0 items-center justify-center rounded-full bg-brand-orange font-semibold text-white', sizes[size], className)}
    >
      {text ?? initials(firstname, lastname, email)}
    </span>
  );
}
