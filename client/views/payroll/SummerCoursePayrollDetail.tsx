import { useQuery } from '@tanstack/react-query';
import { Fragment, useState } from 'react';
import { useNavigate } from 'react-router';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { ConfirmDialog, errorText } from '@/shared/list';
import { Alert, Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock, cn } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { summerCoursePayrollQuery, useDeleteStatement } from './payroll.queries';
import type { SummerCoursePayroll, SummerCoursePayrollLine } from './payroll.types';
import { lineAction, payMoney, payable } from './payrollRules';
import { InvoiceReviewDialog, PaymentDialog, StatusDialog } from './PayrollDialogs';
import { Bar, LineDetails, StatementHeader } from './StatementParts';

export const SUMMER_PAYROLL_PATH = '/comptabilite/salaires-vacances';

/** Columns spanned by a line's open details: 4, plus 2 with tax ("Retenue", "Net"), plus 2 when payable. */
export function summerDetailsSpan(st: Pick<SummerCoursePayroll, 'totalTaxAmount' | 'status'>): number {
  return 4 + (st.totalTaxAmount > 0 ? 2 : 0) + (payable(st.status) ? 2 : 0);
}

function SummerLines({ st }: { st: SummerCoursePayroll }) {
  const [open, setOpen] = useState<string | null>(null);
  const [paying, setPaying] = useState<SummerCoursePayrollLine | null>(null);
  const [invoice, setInvoice] = useState<SummerCoursePayrollLine | null>(null);
  const tax = st.totalTaxAmount > 0;
  const pay = payable(st.status);
  const actions = (l: SummerCoursePayrollLine) => {
    switch (lineAction(st.status, l)) {
      case 'paid':
        return <span className="text-emerald-700">Payé</span>;
      case 'pay':
        return (
          <Button size="sm" onClick={() => setPaying(l)}>
            Payer
          </Button>
        );
      case 'view-invoice':
        return (
          <Button size="sm" variant="outline" onClick={() => setInvoice(l)}>
            Voir la facture
          </Button>
        );
      case 'rejected':
        return <span className="text-red-600">Facture rejetée</span>;
      default:
        return <span className="text-slate-500">Facture non soumise</span>;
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
              <th>Enseignant</th>
              <th>Heures</th>
              <th>Montant final</th>
              {tax && <th>Retenue</th>}
              {tax && <th>Net</th>}
              {pay && <th>Paiement</th>}
              {pay && <th>Actions</th>}
            </tr>
          </thead>
          <tbody>
            {st.lines.map((l) => {
              const isOpen = open === l.id;
              return (
                <Fragment key={l.id}>
                  <tr className="cursor-pointer border-b hover:bg-slate-50" onClick={() => setOpen(isOpen ? null : l.id)}>
                    <td>{isOpen ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}</td>
                    <td className="font-medium">{l.teacher.fullname}</td>
                    <td>{l.totalHours}h</td>
                    <td>{payMoney(l.finalAmount)}</td>
                    {tax && <td>{l.taxExempt ? 'Exempte' : l.taxAmount > 0 ? `-${payMoney(l.taxAmount)}` : '—'}</td>}
                    {tax && <td className="font-semibold">{payMoney(l.netAmount)}</td>}
                    {pay && (
                      <td>
                        <Bar paid={l.paidAmount} net={l.netAmount} />
                        <span className="text-xs">
                          {payMoney(l.paidAmount)} / {payMoney(l.netAmount)}
                        </span>
                      </td>
                    )}
                    {pay && <td onClick={(e) => e.stopPropagation()}>{actions(l)}</td>}
                  </tr>
                  {isOpen && (
                    <tr className={cn('border-b')}>
                      <td colSpan={summerDetailsSpan(st)}>
                        <LineDetails lineId={l.id} draft={st.status === 'draft'} kind="summer" />
                      </td>
                    </tr>
                  )}
                </Fragment>
              );
            })}
          </tbody>
        </table>
      </CardContent>
      <PaymentDialog line={paying} onClose={() => setPaying(null)} kind="summer" />
      <InvoiceReviewDialog line={invoice} onClose={() => setInvoice(null)} kind="summer" />
    </Card>
  );
}

/**
 * One summer-course pay statement: header, lines, adjustments, invoices and payments. Shown inline on the
 * list screen, or full page (`fullPage`: a "Retour" button, and deleting returns to the list).
 */
export function SummerCoursePayrollDetail({ id, fullPage = false }: { id: string; fullPage?: boolean }) {
  const navigate = useNavigate();
  const query = useQuery(summerCoursePayrollQuery(id));
  const remove = useDeleteStatement('summer');
  const [action, setAction] = useState<'validate' | 'cancel' | 'delete' | null>(null);
  if (query.isLoading) return <LoadingBlock />;
  if (!query.data) return <Alert variant="error">Impossible de charger l'état de salaire.</Alert>;
  const st = query.data;
  return (
    <div className="space-y-4">
      {fullPage && (
        <Button variant="ghost" onClick={() => navigate(SUMMER_PAYROLL_PATH)}>
          Retour
        </Button>
      )}
      <StatementHeader st={st} title={`Salaires vacances — ${st.periodLabel}`} remittance={false} onAction={setAction} />
      <SummerLines st={st} />
      <StatusDialog statementId={st.id} action={action === 'validate' || action === 'cancel' ? action : null} onClose={() => setAction(null)} kind="summer" />
      <ConfirmDialog
        open={action === 'delete'}
        onOpenChange={(open) => !open && setAction(null)}
        title="Supprimer l'état de salaire vacances"
        description="Êtes-vous sûr de vouloir supprimer cet état de salaire ? Cette action est irréversible."
        confirmLabel="Supprimer"
        busyLabel="..."
        destructive
        onConfirm={async () => {
          try {
            const answer = await remove.mutateAsync(st.id);
            if (answer?.message) toast.success(answer.message);
            if (fullPage) navigate(SUMMER_PAYROLL_PATH);
          } catch (e) {
            toast.error(errorText(e, 'Erreur lors de la suppression'));
            throw e;
          }
        }}
      />
    </div>
  );
}
