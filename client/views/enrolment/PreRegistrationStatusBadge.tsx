import { Check, Clock, X } from 'lucide-react';
import { Badge } from '@/shared/ui';
import type { PreRegistrationStatus } from './pre-registrations.service';

const LOOK = {
  pending: { label: 'En attente', variant: 'muted', Icon: Clock },
  approved: { label: 'Approuvee', variant: 'default', Icon: Check },
  rejected: { label: 'Rejetee', variant: 'danger', Icon: X },
} as const;

export function PreRegistrationStatusBadge({ status }: { status: PreRegistrationStatus }) {
  const look = LOOK[status] ?? LOOK.pending;
  return (
    <Badge variant={look.variant} className="inline-flex items-center gap-1">
      <look.Icon aria-hidden className="size-3" />
      {look.label}
    </Badge>
  );
}
