import { Badge, type BadgeVariant } from '@/shared/ui';
import { applicationStatusLabel } from './staffRules';

const variants: Record<string, BadgeVariant> = { pending: 'warning', approved: 'success', rejected: 'danger' };

export function ApplicationStatusBadge({ status }: { status: string }) {
  return <Badge variant={variants[status] ?? 'muted'}>{applicationStatusLabel(status)}</Badge>;
}
