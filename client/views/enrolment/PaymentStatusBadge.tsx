import { CheckCircle2, Clock, RotateCcw, XCircle } from 'lucide-react';
import { Badge, type BadgeVariant } from '@/shared/ui';

const styles: Record<string, { variant: BadgeVariant; icon: typeof Clock }> = {
  pending: { variant: 'muted', icon: Clock },
  completed: { variant: 'default', icon: CheckCircle2 },
  failed: { variant: 'danger', icon: XCircle },
  refunded: { variant: 'outline', icon: RotateCcw },
};

/** A payment's state: the server's label, drawn by status (unknown states look pending). */
export function PaymentStatusBadge({ status, label }: { status: string; label: string }) {
  const { variant, icon: Icon } = styles[status] ?? styles.pending;
  return (
    <Badge variant={variant} className="gap-1">
      <Icon aria-hidden className="size-3.5" />
      {label}
    </Badge>
  );
}
