import { useQuery } from '@tanstack/react-query';
import { Fragment, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ChevronDown, ChevronRight, Pencil } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { ConfirmDialog, errorText } from '@/shared/list';
import { Alert, Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock, cn } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { payrollStatementQuery, useDeleteStatement } from './payroll.queries';
import type { PayrollStatement, PayrollStatementLine } from './payroll.types';
import { lineAction, payMoney, payable } from './payrollRules';
import { DeductionsDialog, InvoiceReviewDialog, PaymentDialog, StatusDialog } from './PayrollDialogs';
import { Bar, LineDetails, StatementHeader } from './StatementParts';

function Lines({ st }: { st: PayrollStatement }) {
  const [open, setOpen] = useState<string | null>(null);
  const [paying, setPaying] = useState<PayrollStatementLine | null>(null);
  const [invoice, setInvoice] = useState<PayrollStatementLine | null>(null);
  const [deductions, setDeductions] = useState<PayrollStatementLine | null>(null);
  const tax = st.totalTaxAmount > 0;
  const pay = payable(st.status);
  const draft = st.status === 'draft';
  const span = 8 + (tax ? 1 : 0) + (pay ? 1 : 0);
  const invoiceButton = (l: PayrollStatementLine) =>
    l.invoiceFile && (
      <Button size="sm" variant="outline" onClick={() => setInvoice(l)}>
        Facture
      </Button>
    );
  const actions = (l: PayrollStatementLine) => {
    switch (lineAction(st.status, l)) {
      case 'paid':
        return (
          <span className="flex items-center gap-2">
            <span className="text-emerald-700">Payé</span>
            {l.hasInvoice && invoiceButton(l)}
          </span>
        );
      case 'pay':
        return (
          <span className="flex items-center gap-2">
            <Button size="sm" onClick={() => setPaying(l)}>
              Payer
            </Button>
            {invoiceButton(l)}
          </span>
        );
      case 'view-invoice':
        return (
          <Button size="sm" variant="outline" onClick={() => setInvoice(l)}>
            Voir la facture
          </Button>
        );
      case 'rejected':
        return <span className="text-red-600">Facture rejetée</span>;
      case 'not-submitted':
        return <span className="text-slate-500">Facture non soumise</span>;
      case 'invoice-only':
        return invoiceButton(l);
      default:
        return '—';
    }
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>Détail par enseignant</CardTitle>
      </CardHeader>
      <CardContent className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead>
            <tr className="border-b text-left text-xs text-slate-500">
              <th className="w-8" />
              <th>Bénéficiaire</th>
              <th>Type</th>
              <th>Heures</th>
              <th>Montant final</th>
              {tax && <th>Retenue</th>}
              <th>Déduction</th>
              <th>Net</th>
              {pay && <th>Paiement</th>}
              <th>Actions</th>
            </tr>
          </thead>
          <tbody>
            {st.lines.map((l) => {
              // Every line that has details to show opens: an hourly teacher's sessions, or payments.
              const expandable = l.contractType === 'vacataire' || l.paidAmount > 0;
              const isOpen = open === l.id;
              const hourly = l.contractType === 'vacataire';
              return (
                <Fragment key={l.id}>
                  <tr className={cn('border-b', expandable && 'cursor-pointer hover:bg-slate-50')} onClick={() => expandable && setOpen(isOpen ? null : l.id)}>
                    <td>{expandable && (isOpen ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />)}</td>
                    <td>
                      <span className="font-medium">{l.beneficiary?.name ?? l.teacher.fullname}</span>
                      {l.beneficiary?.type === 'employee' && l.beneficiary.position && <span className="block text-xs text-slate-500">{l.beneficiary.position}</span>}
                    </td>
                    <td>
                      <span className={cn('rounded-full px-2 py-0.5 text-xs', hourly ? 'bg-orange-100 text-orange-800' : 'bg-blue-100 text-blue-800')}>
                        {l.contractTypeLabel ?? l.beneficiary?.typeLabel ?? 'Employé'}
                      </span>
                    </td>
                    <td>{hourly ? `${l.totalHours}h` : '—'}</td>
                    <td>
                      {payMoney(l.finalAmount)}
                      {l.bonusAmount > 0 && <span className="block text-xs text-emerald-700">dont prime +{payMoney(l.bonusAmount)}</span>}
                    </td>
                    {tax && <td>{l.taxExempt ? 'Exempte' : l.taxAmount > 0 ? `-${payMoney(l.taxAmount)}` : '—'}</td>}
                    <td onClick={(e) => e.stopPropagation()}>
                      <span title={l.deductions.map((d) => `${d.sourceTypeLabel}: -${payMoney(d.amount)}`).join('\n')}>
                        {l.deductionAmount > 0 ? `-${payMoney(l.deductionAmount)}` : '—'}
                      </span>
                      {draft && l.deductions.length > 0 && (
                        <Button size="icon-sm" variant="ghost" title="Ajuster les déductions" onClick={() => setDeductions(l)}>
                          <Pencil className="size-3.5" />
                        </Button>
                      )}
                    </td>
                    <td className="font-semibold">{payMoney(l.netAmount)}</td>
                    {pay && (
                      <td>
                        <Bar paid={l.paidAmount} net={l.netAmount} />
                        <span className="text-xs">
                          {payMoney(l.paidAmount)} / {payMoney(l.netAmount)}
                        </span>
                      </td>
                    )}
                    <td onClick={(e) => e.stopPropagation()}>{actions(l)}</td>
                  </tr>
                  {isOpen && (
                    <tr>
                      <td colSpan={span}>
                        <LineDetails lineId={l.id} draft={draft} />
                      </td>
                    </tr>
                  )}
                </Fragment>
              );
            })}
          </tbody>
        </table>
      </CardContent>
      <PaymentDialog line={paying} onClose={() => setPaying(null)} />
      <InvoiceReviewDialog line={invoice} onClose={() => setInvoice(null)} />
      <DeductionsDialog line={deductions} onClose={() => setDeductions(null)} />
    </Card>
  );
}

/** One pay statement: its header, lines, adjustments, invoices and payments. */
export function PayrollStatementDetailPage() {
  usePageTitle('Détail état de salaire');
  const { id = '' } = useParams();
  const navigate = useNavigate();
  const query = useQuery(payrollStatementQuery(id));
  const remove = useDeleteStatement();
  const [action, setAction] = useState<'validate' | 'cancel' | 'delete' | null>(null);
  if (query.isLoading) return <LoadingBlock />;
  if (!query.data) return <Alert variant="error">Impossible de charger l'état de salaire.</Alert>;
  const st = query.data;
  return (
    <div className="space-y-4">
      <Button variant="ghost" onClick={() => navigate('/comptabilite/etats-de-salaires')}>
        Retour
      </Button>
      <StatementHeader st={st} title={`État de salaire — ${st.monthLabel}`} remittance onAction={setAction} />
      <Lines st={st} />
      <StatusDialog statementId={st.id} action={action === 'validate' || action === 'cancel' ? action : null} onClose={() => setAction(null)} />
      <ConfirmDialog
        open={action === 'delete'}
        onOpenChange={(open) => !open && setAction(null)}
        title="Supprimer l'état de salaire"
        description="Êtes-vous sûr de vouloir supprimer cet état de salaire ? Cette action est irréversible."
        confirmLabel="Supprimer"
        busyLabel="..."
        destructive
        onConfirm={async () => {
          try {
            const answer = await remove.mutateAsync(st.id);
            if (answer?.message) toast.success(answer.message);
            navigate('/comptabilite/etats-de-salaires');
          } catch (e) {
            toast.error(errorText(e, 'Erreur lors de la suppression'));
            throw e;
          }
        }}
      />
    </div>
  );
}
