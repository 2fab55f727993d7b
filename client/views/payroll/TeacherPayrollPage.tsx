import { useQuery } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { Link } from 'react-router';
import { uploadUrl } from '@/core/api';
import { usePageTitle } from '@/core/navigation';
import { errorText } from '@/shared/list';
import { Badge, Button, Card, CardContent, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Skeleton, cn, type BadgeVariant } from '@/shared/ui';
import { FormDialog } from '@/shared/list';
import { toast } from '@/shared/toast';
import { formatAmount } from '@/shared/format';
import { sygmefInvoiceOptionsQuery, sygmefSettingsQuery, teacherPayrollStatementsQuery, teacherPayrollYearsQuery, teacherSummerPayrollsQuery, useGenerateInvoice, useUploadInvoice } from './payroll.queries';
import { paymentTypeOptions, taxGroupOptions } from './sygmefRules';
import type { StatementKind, TeacherPayItem } from './payroll.types';
import { invoiceNeeded, monthlyInvoiceState, paidPercent, summerInvoiceState } from './payrollRules';

const BADGE: Record<string, BadgeVariant> = { validated: 'info', in_progress: 'warning', paid: 'success' };

function Choice({ id, label, placeholder, value, onChange, options }: { id: string; label: string; placeholder: string; value: string; onChange: (v: string) => void; options: { value: string; label: string }[] }) {
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Select value={value || undefined} onValueChange={onChange}>
        <SelectTrigger id={id} aria-label={label}>
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {options.map((o) => (
            <SelectItem key={o.value} value={o.value}>
              {o.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

/** "Générer la facture normalisée": tax group and means of payment, then the server asks the platform. */
function GenerateDialog({ line, onClose }: { line: { id: string; kind: StatementKind } | null; onClose: () => void }) {
  const lineId = line?.id ?? null;
  const options = useQuery(sygmefInvoiceOptionsQuery(!!lineId));
  const generate = useGenerateInvoice(line?.kind);
  const [group, setGroup] = useState('E');
  const [payment, setPayment] = useState('ESPECES');
  return (
    <FormDialog
      open={!!lineId}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => {
        setGroup('E');
        setPayment('ESPECES');
      }}
      title="Générer la facture normalisée"
      description="Choisissez le groupe de taxation et le moyen de paiement pour cette facture."
      submitLabel="Générer"
      busyLabel="Génération..."
      errorFallback="Erreur lors de la génération de la facture"
      submitDisabled={options.isLoading}
      onSubmit={async () => {
        if (!lineId) return;
        const answer = await generate.mutateAsync({ lineId, taxGroup: group, paymentType: payment });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      {options.isLoading ? (
        <p className="text-sm text-slate-500">Chargement des options...</p>
      ) : (
        <>
          <Choice id="tax-group" label="Groupe de taxation" placeholder="Sélectionner un groupe" value={group} onChange={setGroup} options={taxGroupOptions(options.data)} />
          <Choice
            id="payment-type"
            label="Moyen de paiement"
            placeholder="Sélectionner un moyen"
            value={payment}
            onChange={setPayment}
            options={paymentTypeOptions(options.data).map((p) => ({ value: p.type, label: p.description }))}
          />
        </>
      )}
    </FormDialog>
  );
}

function PayCard({ item, summer, ready, onGenerate }: { item: TeacherPayItem; summer?: boolean; ready: boolean; onGenerate: (line: { id: string; kind: StatementKind }) => void }) {
  const input = useRef<HTMLInputElement>(null);
  const kind: StatementKind = summer ? 'summer' : 'monthly';
  const upload = useUploadInvoice(kind);
  const needed = invoiceNeeded(item);
  const state = summer ? summerInvoiceState(item) : monthlyInvoiceState(item);
  const percent = paidPercent(item.paidAmount, item.netAmount);
  const fileUrl = item.invoiceFile ? uploadUrl(`payroll/${item.invoiceFile}`) : '';
  const send = async (file: File | undefined) => {
    if (!file) return;
    try {
      await upload.mutateAsync({ lineId: item.id, file });
      toast.success('Facture envoyée avec succès');
    } catch (e) {
      toast.error(errorText(e, "Erreur lors de l'envoi de la facture"));
    } finally {
      if (input.current) input.current.value = '';
    }
  };
  return (
    <Card>
      <CardContent className="space-y-3 pt-6">
        <div className="flex items-start justify-between gap-2">
          <div>
            <p className="font-semibold">{summer ? item.periodLabel : item.monthLabel}</p>
            <p className="text-sm text-slate-500">
              {item.school.name} — {summer ? 'Vacataire' : item.contractTypeLabel}
            </p>
          </div>
          <Badge variant={BADGE[item.status] ?? 'muted'}>{item.statusLabel}</Badge>
        </div>
        <div className="flex flex-wrap items-baseline gap-x-4 gap-y-1 text-sm">
          {(summer || item.contractType === 'vacataire') && <span>{item.totalHours}h</span>}
          <span>Brut {formatAmount(item.finalAmount)}</span>
          {item.taxAmount > 0 && <span className="text-red-600">Retenue -{formatAmount(item.taxAmount)}</span>}
          <span className="font-bold">{formatAmount(item.netAmount)}</span>
        </div>
        <div className="flex items-center gap-3">
          <div className="h-2 flex-1 rounded-full bg-slate-100">
            <div
              className={cn('h-2 rounded-full', item.isFullyPaid ? 'bg-emerald-500' : item.paidAmount > 0 ? 'bg-amber-500' : 'bg-slate-300')}
              style={{ width: `${percent}%` }}
            />
          </div>
          <span className="text-xs text-slate-600">
            {item.isFullyPaid ? 'Payé' : item.paidAmount > 0 ? `${formatAmount(item.paidAmount)} / ${formatAmount(item.netAmount)}` : 'Non payé'}
          </span>
        </div>
        {state && <p className="text-xs font-medium text-slate-700">{state}</p>}
        {(item.invoiceFile || needed) && (
          <div className="flex flex-wrap items-center gap-2">
            {item.invoiceFile && (
              <Button size="sm" variant="outline" onClick={() => window.open(fileUrl, '_blank')}>
                La facture
              </Button>
            )}
            {needed && (
              <>
                {ready && !item.invoiceGenerated && (
                  <Button size="sm" variant="outline" disabled={upload.isPending} onClick={() => onGenerate({ id: item.id, kind })}>
                    Générer
                  </Button>
                )}
                <input ref={input} type="file" accept=".pdf,.jpg,.jpeg,.png" className="hidden" aria-label="Fichier de la facture" onChange={(e) => send(e.target.files?.[0])} />
                <Button size="sm" loading={upload.isPending} onClick={() => input.current?.click()}>
                  {item.invoiceStatus === 'rejected' ? 'Renvoyer' : 'Importer'}
                </Button>
                {!ready && !item.invoiceGenerated && (
                  <Link className="text-xs text-brand underline" to="/enseignant/profil">
                    Config. SYGMEF
                  </Link>
                )}
                {item.invoiceStatus === 'rejected' && item.invoiceRejectionReason && (
                  <span className="max-w-48 truncate text-xs text-red-600" title={item.invoiceRejectionReason}>
                    {item.invoiceRejectionReason}
                  </span>
                )}
              </>
            )}
          </div>
        )}
      </CardContent>
    </Card>
  );
}

/** The teacher's pay: one card per line of a validated statement, with its invoice. */
export function TeacherPayrollPage() {
  usePageTitle('Mes salaires');
  const years = useQuery(teacherPayrollYearsQuery());
  const [picked, setPicked] = useState('');
  const [generating, setGenerating] = useState<{ id: string; kind: StatementKind } | null>(null);
  const sygmef = useQuery(sygmefSettingsQuery());
  const ready = sygmef.data?.isSygmefReady ?? false;
  const yearId = picked || years.data?.currentYearId || '';
  const monthly = useQuery({ ...teacherPayrollStatementsQuery(yearId), enabled: !!years.data });
  const summer = useQuery({ ...teacherSummerPayrollsQuery(yearId), enabled: !!years.data });
  if (years.isLoading || (monthly.isLoading && summer.isLoading)) return <Skeleton className="h-40" />;
  const lines = monthly.data?.items ?? [];
  const summerLines = summer.data?.items ?? [];
  const sum = (f: (i: TeacherPayItem) => number) => lines.reduce((s, i) => s + f(i), 0);
  const yearList = years.data?.items ?? [];
  return (
    <div className="space-y-4">
      {yearList.length > 1 && (
        <Select value={yearId} onValueChange={setPicked}>
          <SelectTrigger className="w-56" aria-label="Année scolaire">
            <SelectValue placeholder="Année scolaire" />
          </SelectTrigger>
          <SelectContent>
            {yearList.map((y) => (
              <SelectItem key={y.id} value={y.id}>
                {y.label}
                {y.inProgress ? ' (en cours)' : ''}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      )}
      {lines.length === 0 && summerLines.length === 0 ? (
        <Card>
          <CardContent className="space-y-1 py-10 text-center">
            <p className="font-medium">Aucun état de salaire disponible pour cette année.</p>
            <p className="text-sm text-slate-500">Les salaires apparaîtront ici une fois validés par l'administration.</p>
          </CardContent>
        </Card>
      ) : (
        <>
          {lines.length > 0 && (
            <Card>
              <CardContent className="grid grid-cols-3 gap-4 pt-6 text-center">
                {(
                  [
                    ['Total net', sum((i) => i.netAmount)],
                    ['Perçu', sum((i) => i.paidAmount)],
                    ['Restant', sum((i) => i.remainingAmount)],
                  ] as const
                ).map(([label, value]) => (
                  <div key={label}>
                    <p className="text-xs text-slate-500">{label}</p>
                    <p className="text-lg font-semibold">{formatAmount(value)}</p>
                  </div>
                ))}
              </CardContent>
            </Card>
          )}
          {summerLines.length > 0 && (
            <>
              <h2 className="text-sm font-semibold text-slate-700">Salaires vacances</h2>
              {summerLines.map((i) => (
                <PayCard key={`s-${i.id}`} item={i} summer ready={ready} onGenerate={setGenerating} />
              ))}
            </>
          )}
          {lines.map((i) => (
            <PayCard key={i.id} item={i} ready={ready} onGenerate={setGenerating} />
          ))}
        </>
      )}
      <GenerateDialog line={generating} onClose={() => setGenerating(null)} />
    </div>
  );
}
