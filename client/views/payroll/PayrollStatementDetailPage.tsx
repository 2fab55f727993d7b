import { useQuery } from '@tanstack/react-query';
import { Fragment, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ChevronDown, ChevronRight, Pencil, RotateCcw, Undo2, X } from 'lucide-react';
import { uploadUrl } from '@/core/api';
import { usePageTitle } from '@/core/navigation';
import { formatDate } from '@/shared/format';
import { ConfirmDialog, errorText } from '@/shared/list';
import { Alert, Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock, Switch, Tabs, TabsContent, TabsList, TabsTrigger, cn } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { payrollLineDetailsQuery, payrollStatementQuery, useCancelPayment, useDeleteStatement, useRestoreSession, useTaxExemption } from './payroll.queries';
import type { PayrollLineSession, PayrollStatement, PayrollStatementLine } from './payroll.types';
import { beneficiaryCount, lineAction, paidPercent, payMoney, payable } from './payrollRules';
import { PayrollStatementStatusBadge } from './PayrollStatementStatusBadge';
import { DeductionsDialog, ExcludeDialog, InvoiceReviewDialog, PaymentDialog, StatusDialog } from './PayrollDialogs';

function Attachments({ names, one, many, item }: { names: string[]; one: string; many: (n: number) => string; item: (i: number) => string }) {
  const [open, setOpen] = useState(false);
  if (names.length === 0) return <span>—</span>;
  if (names.length === 1)
    return (
      <a className="text-brand underline" href={uploadUrl(`payroll/${names[0]}`)} target="_blank" rel="noreferrer">
        {one}
      </a>
    );
  return (
    <span>
      <button type="button" className="text-brand underline" onClick={() => setOpen(!open)}>
        {many(names.length)}
      </button>
      {open &&
        names.map((n, i) => (
          <a key={n} className="ml-2 text-brand underline" href={uploadUrl(`payroll/${n}`)} target="_blank" rel="noreferrer">
            {item(i + 1)}
          </a>
        ))}
    </span>
  );
}

function Bar({ paid, net }: { paid: number; net: number }) {
  return (
    <div className="h-2 w-24 rounded-full bg-slate-100">
      <div className="h-2 rounded-full bg-emerald-500" style={{ width: `${paidPercent(paid, net)}%` }} />
    </div>
  );
}

const dayMonth = (date: string) => {
  const d = new Date(`${date}T12:00:00`);
  return d.toLocaleDateString('fr-FR', { day: '2-digit', month: 'short' });
};

function LineDetails({ line, draft }: { line: PayrollStatementLine; draft: boolean }) {
  const query = useQuery(payrollLineDetailsQuery(line.id));
  const exempt = useTaxExemption();
  const restore = useRestoreSession();
  const cancelPayment = useCancelPayment();
  const [excluding, setExcluding] = useState<PayrollLineSession | null>(null);
  if (query.isLoading) return <LoadingBlock />;
  const d = query.data;
  if (!d) return <p className="text-sm text-red-600">{errorText(query.error, 'Aucune donnée disponible.')}</p>;
  const rate = Number(d.taxRate) > 0;
  const figures: [string, string][] = [
    ['Heures totales', `${d.totalHours}h`],
    ['Montant brut', payMoney(d.totalAmount)],
    ['Exclusions', d.excludedAmount > 0 ? `-${payMoney(d.excludedAmount)}` : '—'],
    ['Montant final', payMoney(d.finalAmount)],
  ];
  if (rate) {
    figures.push([`Retenue (${d.taxRate}%)${d.taxExempt ? ' (exempt)' : ''}`, d.taxExempt ? '—' : `-${payMoney(d.taxAmount)}`]);
    figures.push(['Net a verser', payMoney(d.netAmount)]);
  }
  figures.push(['Paye', payMoney(d.paidAmount)]);
  const act = async (p: Promise<{ message?: string }>, failure: string) => {
    try {
      const answer = await p;
      if (answer?.message) toast.success(answer.message);
    } catch (e) {
      toast.error(errorText(e, failure));
    }
  };
  return (
    <div className="space-y-3 bg-slate-50 p-4">
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        {figures.map(([label, value]) => (
          <div key={label}>
            <p className="text-xs text-slate-500">{label}</p>
            <p className="font-semibold">{value}</p>
          </div>
        ))}
      </div>
      {draft && rate && (
        <label className="flex items-center gap-2 text-sm">
          <Switch checked={d.taxExempt} onCheckedChange={(v) => act(exempt.mutateAsync({ lineId: line.id, taxExempt: v }), 'Erreur')} />
          Exempter de la retenue fiscale
        </label>
      )}
      {d.sessions.length === 0 && d.payments.length === 0 ? (
        <p className="text-sm text-slate-500">Aucune donnée disponible.</p>
      ) : (
        <Tabs defaultValue={d.sessions.length > 0 ? 'sessions' : 'payments'}>
          <TabsList>
            {d.sessions.length > 0 && <TabsTrigger value="sessions">Séances</TabsTrigger>}
            {d.payments.length > 0 && <TabsTrigger value="payments">Paiements ({d.payments.length})</TabsTrigger>}
          </TabsList>
          <TabsContent value="sessions">
            <table className="w-full text-sm">
              <thead>
                <tr className="text-left text-xs text-slate-500">
                  <th>Date</th>
                  <th>Horaire</th>
                  <th>Classe</th>
                  <th>Cours</th>
                  <th>Heures</th>
                  <th>Taux</th>
                  <th>Montant</th>
                  {draft && <th>Actions</th>}
                </tr>
              </thead>
              <tbody>
                {d.sessions.map((s) => (
                  <tr key={`${s.type}-${s.id}`} className={cn(s.excluded && 'bg-red-50 opacity-60')}>
                    <td>
                      {dayMonth(s.date)}
                      {s.type === 'extra_session' && <span className="ml-1 rounded bg-amber-100 px-1 text-xs">{s.extraTypeLabel ?? 'Extra'}</span>}
                    </td>
                    <td>
                      {s.startTime} - {s.endTime}
                    </td>
                    <td>{s.classroom}</td>
                    <td>{s.course}</td>
                    <td>{s.hours}h</td>
                    <td>{payMoney(s.hourlyRate)}</td>
                    <td className={cn(s.excluded && 'text-red-600 line-through')}>{payMoney(s.amount)}</td>
                    {draft && (
                      <td>
                        {s.excluded && s.exclusion ? (
                          <Button size="icon-sm" variant="ghost" title={`Raison: ${s.exclusion.reason}`} onClick={() => act(restore.mutateAsync(s.exclusion!.id), 'Erreur')}>
                            <Undo2 className="size-4" />
                          </Button>
                        ) : (
                          <Button size="icon-sm" variant="ghost" title="Exclure" onClick={() => setExcluding(s)}>
                            <X className="size-4" />
                          </Button>
                        )}
                      </td>
                    )}
                  </tr>
                ))}
              </tbody>
            </table>
          </TabsContent>
          <TabsContent value="payments">
            <table className="w-full text-sm">
              <thead>
                <tr className="text-left text-xs text-slate-500">
                  <th>Date</th>
                  <th>Montant</th>
                  <th>Méthode</th>
                  <th>Enregistré par</th>
                  <th>Pieces</th>
                  <th>Statut</th>
                  <th>Actions</th>
                </tr>
              </thead>
              <tbody>
                {d.payments.map((p) => (
                  <tr key={p.id} className={cn(p.cancelled && 'opacity-50')}>
                    <td>{formatDate(p.paidAt)}</td>
                    <td className={cn(p.cancelled && 'line-through')}>{payMoney(p.amount)}</td>
                    <td>{p.paymentMethodLabel}</td>
                    <td>{p.recordedBy}</td>
                    <td>
                      <Attachments names={p.attachments} one="1 piece" many={(n) => `${n} pieces`} item={(i) => `Piece ${i}`} />
                    </td>
                    <td title={p.cancelled && p.cancelledBy ? `Annulé par ${p.cancelledBy}` : undefined}>{p.cancelled ? 'Annulé' : 'Actif'}</td>
                    <td>
                      {!p.cancelled && (
                        <Button size="icon-sm" variant="ghost" title="Annuler ce paiement" onClick={() => act(cancelPayment.mutateAsync(p.id), "Erreur lors de l'annulation")}>
                          <RotateCcw className="size-4" />
                        </Button>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </TabsContent>
        </Tabs>
      )}
      <ExcludeDialog lineId={line.id} session={excluding} onClose={() => setExcluding(null)} />
    </div>
  );
}

function Header({ st, onAction }: { st: PayrollStatement; onAction: (a: 'validate' | 'cancel' | 'delete') => void }) {
  const tax = st.totalTaxAmount > 0;
  const r = st.taxRemittance;
  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div className="space-y-1">
          <CardTitle>État de salaire — {st.monthLabel}</CardTitle>
          <div className="flex items-center gap-2 text-sm text-slate-600">
            <PayrollStatementStatusBadge status={st.status} label={st.statusLabel} />
            <span>
              {beneficiaryCount(st.teacherCount)}
            </span>
          </div>
          {st.validatedBy && st.validatedAt && (
            <p className="text-xs text-slate-500">
              Validé par {st.validatedBy} le {formatDate(st.validatedAt)}
            </p>
          )}
          {st.cancelledBy && st.cancelledAt && (
            <p className="text-xs text-slate-500">
              Annulé par {st.cancelledBy} le {formatDate(st.cancelledAt)}
            </p>
          )}
        </div>
        <div className="flex gap-2">
          {st.status === 'draft' && (
            <>
              <Button onClick={() => onAction('validate')}>Valider</Button>
              <Button variant="destructive" onClick={() => onAction('delete')}>
                Supprimer
              </Button>
            </>
          )}
          {payable(st.status) && (
            <Button variant="destructive" onClick={() => onAction('cancel')}>
              Annuler
            </Button>
          )}
        </div>
      </CardHeader>
      <CardContent className="grid gap-4 sm:grid-cols-3">
        <div>
          <p className="text-xs text-slate-500">Montant brut total</p>
          <p className="text-lg font-semibold">{payMoney(st.totalAmount)}</p>
        </div>
        {tax && (
          <>
            <div>
              <p className="text-xs text-slate-500">Retenue ({st.taxRate}%)</p>
              <p className="text-lg font-semibold text-red-600">-{payMoney(st.totalTaxAmount)}</p>
            </div>
            <div>
              <p className="text-xs text-slate-500">Net a verser</p>
              <p className="text-lg font-semibold">{payMoney(st.totalAmount - st.totalTaxAmount)}</p>
            </div>
            <div className="sm:col-span-3 text-sm">
              {r ? (
                <div>
                  Retenue versee le {formatDate(r.paidAt)} ({r.paymentMethodLabel}){r.notes ? ` — ${r.notes}` : ''}{' '}
                  <Attachments names={r.attachments} one="1 piece jointe" many={(n) => `${n} pieces jointes`} item={(i) => `Piece ${i}`} />
                </div>
              ) : (
                <span className="text-amber-700">Retenue non encore versee</span>
              )}
            </div>
          </>
        )}
      </CardContent>
    </Card>
  );
}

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
        <CardTitle>Détail par bénéficiaire</CardTitle>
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
                        <LineDetails line={l} draft={draft} />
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
      <Header st={st} onAction={setAction} />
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
