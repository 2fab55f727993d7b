import { DataTable, DateCell, MoneyCell, type Column } from '@/shared/list';
import { PaymentStatusBadge } from './PaymentStatusBadge';
import { ReceiptButton } from './ReceiptButton';
import type { FeePayment } from './types';

const columnsWith = (openReceipt?: (paymentId: string) => Promise<void>): Column<FeePayment>[] => [
  { key: 'reference', header: 'Référence', cell: (p) => <span className="font-mono text-xs">{p.reference}</span> },
  { key: 'student', header: 'Élève', cell: (p) => <span className="font-medium text-slate-900">{p.student?.fullname || '-'}</span> },
  { key: 'classroom', header: 'Classe', cell: (p) => p.classroom?.fullName || '-' },
  { key: 'amount', header: 'Montant', align: 'right', cell: (p) => <MoneyCell value={p.amount} className="font-semibold" /> },
  { key: 'method', header: 'Méthode', cell: (p) => p.methodLabel },
  { key: 'status', header: 'Statut', cell: (p) => <PaymentStatusBadge status={p.status} label={p.statusLabel} /> },
  { key: 'date', header: 'Date', cell: (p) => <DateCell value={p.paidAt ?? p.createdAt} withTime /> },
  { key: 'receipt', header: 'Reçu', cell: (p) => <ReceiptButton paymentId={p.id} status={p.status} openReceipt={openReceipt} /> },
];

const columns = columnsWith();

/** The fee payments of the cashier desk and of the direction list (`openReceipt`: payments of another kind). */
export function PaymentsTable({ payments, loading, openReceipt }: {
  payments: FeePayment[] | undefined;
  loading: boolean;
  openReceipt?: (paymentId: string) => Promise<void>;
}) {
  return (
    <DataTable
      columns={openReceipt ? columnsWith(openReceipt) : columns}
      rows={payments}
      rowKey={(p) => p.id}
      loading={loading}
      placeholderRows={3}
      emptyTitle="Aucun paiement"
      emptyDescription="Les paiements enregistrés apparaîtront ici."
      caption="Paiements"
    />
  );
}
