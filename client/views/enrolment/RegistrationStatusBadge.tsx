import { Badge } from '@/shared/ui';

const labels: Record<string, { text: string; variant: 'success' | 'danger' | 'info' }> = {
  active: { text: 'Active', variant: 'success' },
  cancelled: { text: 'Annulee', variant: 'danger' },
  transferred: { text: 'Transferee', variant: 'info' },
};

export function RegistrationStatusBadge({ status }: { status: string }) {
  const known = labels[status];
  return known ? <Badge variant={known.variant}>{known.text}</Badge> : <Badge variant="outline">{status}</Badge>;
}
