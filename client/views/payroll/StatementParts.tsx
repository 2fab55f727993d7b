import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { RotateCcw, Undo2, X } from 'lucide-react';
import { uploadUrl } from '@/core/api';
import { formatDate } from '@/shared/format';
import { errorText } from '@/shared/list';
import { Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock, Switch, Tabs, TabsContent, TabsList, TabsTrigger, cn } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { payrollLineDetailsQuery, useCancelPayment, useRestoreSession, useTaxExemption } from './payroll.queries';
import type { PayrollLineSession, PayrollStatement, StatementKind } from './payroll.types';
import { paidPercent, payMoney, payable } from './payrollRules';
import { PayrollStatementStatusBadge } from './PayrollStatementStatusBadge';
import { ExcludeDialog } from './PayrollDialogs';

// The pieces of a pay statement's screen that the monthly and the summer statements share.

export function Attachments({ names, one, many, item }: { names: string[]; one: string; many: (n: number) => string; item: (i: number) => string }) {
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

export function Bar({ paid, net }: { paid: number; net: number }) {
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

/** The texts that differ between the monthly and the summer line details. */
const DETAIL_TEXTS = {
  monthly: { paid: 'Paye', pieces: 'Pieces', one: '1 piece', many: (n: number) => `${n} pieces`, item: (i: number) => `Piece ${i}` },
  summer: { paid: 'Payé', pieces: 'Pièces', one: '1 pièce', many: (n: number) => `${n} pièces`, item: (i: number) => `Pièce ${i}` },
};

/** The details opened under a line: figures, exemption, its sessions (exclusions) and its payments. */
export function LineDetails({ lineId, draft, kind = 'monthly' }: { lineId: string; draft: boolean; kind?: StatementKind }) {
  const query = useQuery(payrollLineDetailsQuery(lineId, kind));
  const exempt = useTaxExemption(kind);
  const restore = useRestoreSession(kind);
  const cancelPayment = useCancelPayment(kind);
  const texts = DETAIL_TEXTS[kind];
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
  figures.push([texts.paid, payMoney(d.paidAmount)]);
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
          <Switch checked={d.taxExempt} onCheckedChange={(v) => act(exempt.mutateAsync({ lineId, taxExempt: v }), 'Erreur')} />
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
                  <th>{texts.pieces}</th>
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
                      <Attachments names={p.attachments} one={texts.one} many={texts.many} item={texts.item} />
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
      <ExcludeDialog lineId={lineId} session={excluding} onClose={() => setExcluding(null)} kind={kind} />
    </div>
  );
}

type HeaderStatement = Pick<
  PayrollStatement,
  'status' | 'statusLabel' | 'teacherCount' | 'validatedBy' | 'validatedAt' | 'cancelledBy' | 'cancelledAt' | 'totalAmount' | 'totalTaxAmount' | 'taxRate'
> & { taxRemittance?: PayrollStatement['taxRemittance'] };

/**
 * A statement's header: title, status, who validated or cancelled it, its buttons and its totals. The
 * remittance state is shown when `remittance` (monthly statements; the summer ones have none).
 */
export function StatementHeader({ st, title, remittance, onAction }: { st: HeaderStatement; title: string; remittance: boolean; onAction: (a: 'validate' | 'cancel' | 'delete') => void }) {
  const tax = st.totalTaxAmount > 0;
  const r = st.taxRemittance;
  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div className="space-y-1">
          <CardTitle>{title}</CardTitle>
          <div className="flex items-center gap-2 text-sm text-slate-600">
            <PayrollStatementStatusBadge status={st.status} label={st.statusLabel} />
            <span>
              {st.teacherCount} enseignant{st.teacherCount > 1 ? 's' : ''}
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
            {remittance && (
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
            )}
          </>
        )}
      </CardContent>
    </Card>
  );
}
