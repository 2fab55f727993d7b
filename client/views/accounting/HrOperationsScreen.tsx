import { useQuery } from '@tanstack/react-query';
import { Plus, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { Field } from '@/shared/form';
import { formatAmount, schoolToday } from '@/shared/format';
import { ALL, DataTable, FilterSelect, FormDialog, errorText, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  FieldError,
  Input,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  SwitchRow,
  Textarea,
  Tooltip,
  cn,
} from '@/shared/ui';
import { MONTHS } from '@/views/payroll';
import { beneficiariesQuery } from './directory.queries';
import { CancelDialog } from './CancelDialog';
import { TreasurySelect } from './TreasurySelect';
import { ColorBadge, FigureTile, HR_HUB, HrHeader } from './hrParts';
import type { HrKindSettings } from './hrKinds';
import { firstOperationError, instalmentPreview, type OperationForm } from './hrRules';
import { hrOperationsQuery, useCancelHrOperation, useCreateHrOperation } from './rh-payes.queries';
import type { HrOperation } from './rh-payes.types';

const PAGE_SIZE = 20;

function freshForm(): OperationForm {
  const today = schoolToday();
  return {
    beneficiary: '',
    amount: '',
    mois: String(Number(today.slice(5, 7))),
    annee: today.slice(0, 4),
    date: today,
    treasuryAccountId: null,
    nombreEcheances: '1',
    type: 'ponctuel',
    reason: '',
    isTaxable: false,
    observations: '',
  };
}

/**
 * The person an operation names. BeneficiarySelect (shared with the expenses) is not available here yet:
 * a plain select over the school's active beneficiaries.
 */
function BeneficiaryField({ schoolId, value, onChange }: { schoolId: string; value: string; onChange: (v: string) => void }) {
  const { data, isLoading } = useQuery(beneficiariesQuery(schoolId, { activeOnly: true }));
  const items = data?.items ?? [];
  return (
    <Field id="hr-beneficiary" label="Bénéficiaire" required>
      <Select value={value || undefined} onValueChange={onChange} disabled={isLoading}>
        <SelectTrigger id="hr-beneficiary" aria-label="Bénéficiaire">
          <SelectValue placeholder="Sélectionner un bénéficiaire" />
        </SelectTrigger>
        <SelectContent>
          {items.map((b) => (
            <SelectItem key={`${b.type}:${b.id}`} value={`${b.type}:${b.id}`}>
              {b.name} — {b.typeLabel}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </Field>
  );
}

function MonthSelect({ id, label, value, onChange }: { id: string; label: string; value: string; onChange: (v: string) => void }) {
  return (
    <Field id={id} label={label} required>
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger id={id} aria-label={label}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {MONTHS.map((name, i) => (
            <SelectItem key={name} value={String(i + 1)}>
              {name}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </Field>
  );
}

function CreateOperationDialog({ settings, schoolId, open, onOpenChange }: { settings: HrKindSettings; schoolId: string; open: boolean; onOpenChange: (open: boolean) => void }) {
  const [form, setForm] = useState<OperationForm>(freshForm);
  const [error, setError] = useState<string | null>(null);
  const create = useCreateHrOperation(settings.kind, schoolId);
  const set = <K extends keyof OperationForm>(key: K, value: OperationForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const has = (field: string) => settings.form.fields.includes(field as never);
  const preview = instalmentPreview(form.amount, form.nombreEcheances);

  const submit = async (): Promise<boolean | void> => {
    const failed = firstOperationError(form, settings.form.rules);
    setError(failed);
    if (failed) return false;
    try {
      const answer = await create.mutateAsync(settings.body(form));
      if (answer?.message) toast.success(answer.message);
    } catch (e) {
      setError(errorText(e, 'Enregistrement impossible'));
      return false;
    }
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title={settings.form.title}
      description={settings.form.description}
      submitLabel="Enregistrer"
      errorFallback="Enregistrement impossible"
      onSubmit={submit}
      size="lg"
    >
      <div className="grid gap-4 sm:grid-cols-2">
        <div className="sm:col-span-2">
          <BeneficiaryField schoolId={schoolId} value={form.beneficiary} onChange={(v) => set('beneficiary', v)} />
        </div>
        {has('oppositionType') && (
          <Field id="hr-type" label="Type" required>
            <Select value={form.type} onValueChange={(v) => set('type', v as OperationForm['type'])}>
              <SelectTrigger id="hr-type" aria-label="Type">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="ponctuel">Ponctuel</SelectItem>
                <SelectItem value="recurrent">Récurrent</SelectItem>
              </SelectContent>
            </Select>
          </Field>
        )}
        <Field id="hr-amount" label={settings.form.amountLabel} required>
          <Input id="hr-amount" type="number" min={1} value={form.amount} onChange={(e) => set('amount', e.target.value)} />
        </Field>
        {has('payslipMonth') && (
          <>
            <MonthSelect id="hr-month" label="Mois de la fiche de paie" value={form.mois} onChange={(v) => set('mois', v)} />
            <Field id="hr-year" label="Année de la fiche de paie" required>
              <Input id="hr-year" type="number" value={form.annee} onChange={(e) => set('annee', e.target.value)} />
            </Field>
          </>
        )}
        {has('bonusPeriod') && (
          <>
            <MonthSelect id="hr-month" label="Mois de l'état" value={form.mois} onChange={(v) => set('mois', v)} />
            <Field id="hr-year" label="Année de l'état" required>
              <Input id="hr-year" type="number" value={form.annee} onChange={(e) => set('annee', e.target.value)} />
            </Field>
          </>
        )}
        {has('date') && (
          <Field id="hr-date" label="Date" required>
            <Input id="hr-date" type="date" value={form.date} onChange={(e) => set('date', e.target.value)} />
          </Field>
        )}
        {has('treasury') && (
          <AccountTreasury value={form.treasuryAccountId} onChange={(v) => set('treasuryAccountId', v)} enabled={open} />
        )}
        {has('instalments') && (
          <>
            <Field id="hr-count" label="Nombre d'échéances" required>
              <Input id="hr-count" type="number" min={1} value={form.nombreEcheances} onChange={(e) => set('nombreEcheances', e.target.value)} />
            </Field>
            <Field id="hr-each" label="Montant par échéance">
              <Input id="hr-each" readOnly value={preview === null ? '—' : formatAmount(preview)} />
            </Field>
          </>
        )}
        {has('firstPayment') && (
          <>
            <MonthSelect id="hr-month" label="Mois du 1er paiement" value={form.mois} onChange={(v) => set('mois', v)} />
            <Field id="hr-year" label="Année du 1er paiement" required>
              <Input id="hr-year" type="number" value={form.annee} onChange={(e) => set('annee', e.target.value)} />
            </Field>
          </>
        )}
        {has('reason') && (
          <Field id="hr-reason" label="Motif" required className="sm:col-span-2">
            <Input id="hr-reason" value={form.reason} placeholder="Rendement, bonus exceptionnel…" onChange={(e) => set('reason', e.target.value)} />
          </Field>
        )}
        {has('taxable') && (
          <div className="sm:col-span-2">
            <SwitchRow id="hr-taxable" label="Prime imposable" hint="Ajoutée au brut taxable ; sinon versée nette" checked={form.isTaxable} onCheckedChange={(v) => set('isTaxable', v)} />
          </div>
        )}
        {has('observations') && (
          <Field id="hr-notes" label="Observations" className="sm:col-span-2">
            <Textarea id="hr-notes" rows={2} value={form.observations} onChange={(e) => set('observations', e.target.value)} />
          </Field>
        )}
      </div>
      {error && <FieldError id="hr-form-error" message={error} />}
    </FormDialog>
  );
}

/** The treasury accounts are read only while the dialog is open. */
function AccountTreasury({ value, onChange, enabled }: { value: string | null; onChange: (v: string | null) => void; enabled: boolean }) {
  return enabled ? <TreasurySelect id="hr-treasury" value={value} onChange={onChange} /> : null;
}

function OperationList({ settings, schoolId }: { settings: HrKindSettings; schoolId: string }) {
  const [search, setSearch] = useState('');
  const [typed, setTyped] = useState('');
  const [status, setStatus] = useState(ALL);
  const [page, setPage] = useState(1);
  const [creating, setCreating] = useState(false);
  // Each opening starts a fresh form.
  const [formSession, setFormSession] = useState(0);
  const [cancelling, setCancelling] = useState<HrOperation | null>(null);
  const filter = { search, status: status === ALL ? '' : status, page, limit: PAGE_SIZE };
  const query = useQuery(hrOperationsQuery(settings.kind, schoolId, filter));
  const cancel = useCancelHrOperation(settings.kind, schoolId);
  const answer = query.data;
  const summary = answer?.summary;
  const view = answer?.view;

  const columns: Column<HrOperation>[] = [
    ...settings.leading,
    {
      key: 'beneficiary',
      header: 'Bénéficiaire',
      cell: (o) => (
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{o.beneficiary.name}</span>
          <ColorBadge color={o.beneficiary.typeColor}>{o.beneficiary.typeLabel}</ColorBadge>
        </div>
      ),
    },
    ...settings.middle,
    { key: 'status', header: 'Statut', cell: (o) => <ColorBadge color={o.statusColor}>{o.statusLabel}</ColorBadge> },
    { key: 'amount', header: 'Montant', align: 'right', cell: (o) => <span className="font-medium">{formatAmount(o.amount)}</span> },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (o) =>
        o.status === 'cancelled' ? null : (
          <Tooltip content={settings.cancelTooltip}>
            <Button size="icon-sm" variant="ghost" aria-label={settings.cancelTooltip} onClick={() => setCancelling(o)}>
              <X aria-hidden className="size-4 text-rose-600" />
            </Button>
          </Tooltip>
        ),
    },
  ];

  const submitSearch = (e: FormEvent) => {
    e.preventDefault();
    setSearch(typed.trim());
    setPage(1);
  };

  return (
    <div className="space-y-6">
      <HrHeader
        back={HR_HUB}
        icon={settings.icon}
        title={settings.title}
        subtitle={answer?.year?.label ? `${settings.subtitle} · ${answer.year.label}` : settings.subtitle}
        action={
          <Button
            onClick={() => {
              setFormSession((n) => n + 1);
              setCreating(true);
            }}
            disabled={!schoolId}
          >
            <Plus aria-hidden className="size-4" />
            {settings.createLabel}
          </Button>
        }
      />
      <div className="grid gap-4 sm:grid-cols-3">
        <FigureTile label={settings.totalLabel} value={summary?.total} money />
        <FigureTile label="Opérations" value={summary?.count} />
        <FigureTile label="Annulées" value={summary?.cancelledCount} />
      </div>
      <Card>
        <CardHeader className="flex flex-wrap items-center justify-between gap-3">
          <CardTitle>{settings.detailTitle}</CardTitle>
          <div className="flex flex-wrap items-center gap-3">
            <FilterSelect
              value={status}
              onChange={(v) => {
                setStatus(v);
                setPage(1);
              }}
              options={[{ value: ALL, label: 'Tous les statuts' }, ...settings.statuses]}
              placeholder="Statut"
              label="Statut"
            />
            <form onSubmit={submitSearch} role="search">
              <Input value={typed} onChange={(e) => setTyped(e.target.value)} placeholder="Rechercher (bénéficiaire…)" aria-label="Rechercher (bénéficiaire…)" className="w-64" />
            </form>
          </div>
        </CardHeader>
        <CardContent className={cn(query.isPlaceholderData && 'opacity-60')}>
          <DataTable
            columns={columns}
            rows={answer?.items}
            rowKey={(o) => o.id}
            loading={query.isLoading}
            error={query.isError ? errorText(query.error, 'Erreur lors du chargement') : undefined}
            emptyTitle={settings.emptyText}
          />
          {view && view.totalPages > 1 && (
            <div className="mt-4 flex items-center justify-between gap-3 text-sm text-slate-600">
              <span>
                Page {view.currentPage} / {view.totalPages} · {view.totalItems} {settings.noun}
              </span>
              <div className="flex gap-2">
                <Button size="sm" variant="outline" disabled={page <= 1} onClick={() => setPage((p) => p - 1)}>
                  Précédent
                </Button>
                <Button size="sm" variant="outline" disabled={page >= view.totalPages} onClick={() => setPage((p) => p + 1)}>
                  Suivant
                </Button>
              </div>
            </div>
          )}
        </CardContent>
      </Card>
      <CreateOperationDialog key={formSession} settings={settings} schoolId={schoolId} open={creating} onOpenChange={setCreating} />
      <CancelDialog
        open={!!cancelling}
        onOpenChange={(open) => !open && setCancelling(null)}
        title={settings.cancelTitle}
        description={settings.cancelDescription}
        onConfirm={(reason) => cancel.mutateAsync({ id: cancelling!.id, reason })}
      />
    </div>
  );
}

/** One of the five HR operation screens: its figures, its list, its creation and its cancellation. */
export function HrOperationsScreen({ settings }: { settings: HrKindSettings }) {
  usePageTitle(settings.title);
  return (
    <DirectionPageFrame label={settings.title} icon={settings.icon} withYear={false}>
      {({ schoolId }) => <OperationList key={schoolId} settings={settings} schoolId={schoolId} />}
    </DirectionPageFrame>
  );
}
