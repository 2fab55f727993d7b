import { useQuery } from '@tanstack/react-query';
import { Pencil, Plus, Trash2, Users } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { Field } from '@/shared/form';
import { formatAmount } from '@/shared/format';
import { ConfirmDialog, DataTable, FormDialog, errorText, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent, CardHeader, CardTitle, FieldError, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, SwitchRow } from '@/shared/ui';
import { beneficiariesQuery } from './directory.queries';
import type { ContractType, PayrollBeneficiary } from './directory.types';
import { ColorBadge, FigureTile, HR_HUB, HrHeader } from './hrParts';
import { emptyEmployeeForm, employeeBody, employeeFormError, employeeFormOf, type EmployeeForm } from './hrRules';
import { useCreateEmployee, useDeleteEmployee, useUpdateEmployee } from './rh-payes.queries';

const contractTypes: { value: ContractType; label: string }[] = [
  { value: 'cdi', label: 'CDI' },
  { value: 'cdd', label: 'CDD' },
  { value: 'stage', label: 'Stage' },
  { value: 'consultant', label: 'Consultant' },
  { value: 'temporaire', label: 'Temporaire' },
];

function EmployeeDialog({ schoolId, editing, open, onOpenChange }: { schoolId: string; editing: PayrollBeneficiary | null; open: boolean; onOpenChange: (open: boolean) => void }) {
  const [form, setForm] = useState<EmployeeForm>(() => (editing?.employee ? employeeFormOf(editing.employee) : emptyEmployeeForm));
  const [error, setError] = useState<string | null>(null);
  const create = useCreateEmployee(schoolId);
  const update = useUpdateEmployee(schoolId);
  const set = <K extends keyof EmployeeForm>(key: K, value: EmployeeForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const text = (key: keyof EmployeeForm, label: string, required = false, placeholder?: string) => (
    <Field id={`employee-${key}`} label={label} required={required}>
      <Input id={`employee-${key}`} value={String(form[key])} placeholder={placeholder} onChange={(e) => set(key, e.target.value as never)} />
    </Field>
  );

  const submit = async (): Promise<boolean | void> => {
    const failed = employeeFormError(form);
    setError(failed);
    if (failed) return false;
    try {
      const body = employeeBody(form);
      const answer = editing?.employee ? await update.mutateAsync({ employeeId: editing.employee.id, body }) : await create.mutateAsync(body);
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
      title={editing ? "Modifier l'employé" : 'Nouvel employé'}
      description="Personnel non-enseignant de l'établissement."
      submitLabel={editing ? 'Enregistrer' : 'Ajouter'}
      errorFallback="Enregistrement impossible"
      onSubmit={submit}
      size="lg"
    >
      <div className="grid gap-4 sm:grid-cols-2">
        {text('firstname', 'Prénom', true)}
        {text('lastname', 'Nom', true)}
        {text('address', 'Adresse')}
        {text('phone', 'Téléphone')}
        {text('position', 'Poste', true)}
        <Field id="employee-contract" label="Type de contrat" required>
          <Select value={form.contractType} onValueChange={(v) => set('contractType', v as ContractType)}>
            <SelectTrigger id="employee-contract" aria-label="Type de contrat">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {contractTypes.map((c) => (
                <SelectItem key={c.value} value={c.value}>
                  {c.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        {text('ifuNumber', 'Numéro IFU')}
        <Field id="employee-salary" label="Salaire mensuel brut (XOF)">
          <Input id="employee-salary" type="number" min={0} placeholder="0" value={form.baseSalary} onChange={(e) => set('baseSalary', e.target.value)} />
        </Field>
        <Field id="employee-rate" label="Taux d'imposition (%)">
          <Input
            id="employee-rate"
            type="number"
            min={0}
            max={100}
            step={0.01}
            disabled={!form.isTaxable}
            placeholder={form.isTaxable ? undefined : 'Non imposé'}
            value={form.isTaxable ? form.taxRate : ''}
            onChange={(e) => set('taxRate', e.target.value)}
          />
        </Field>
        <div className="space-y-3 sm:col-span-2">
          <SwitchRow id="employee-taxable" label="Employé imposable" hint="Applique une retenue fiscale sur les états de paiement" checked={form.isTaxable} onCheckedChange={(v) => set('isTaxable', v)} />
          <SwitchRow id="employee-cnss" label="Inscrit à la CNSS" hint="Sécurité sociale" checked={form.isCnssRegistered} onCheckedChange={(v) => set('isCnssRegistered', v)} />
          {form.isCnssRegistered && text('cnssNumber', 'Numéro CNSS', true)}
          <SwitchRow id="employee-active" label="Employé actif" hint="Sélectionnable dans les opérations RH" checked={form.isActive} onCheckedChange={(v) => set('isActive', v)} />
        </div>
      </div>
      {error && <FieldError id="employee-form-error" message={error} />}
    </FormDialog>
  );
}

function EmployeeList({ schoolId }: { schoolId: string }) {
  const [typed, setTyped] = useState('');
  const [search, setSearch] = useState('');
  // Each opening is a new form session: the form starts from the employee (or empty).
  const [dialog, setDialog] = useState<{ editing: PayrollBeneficiary | null; session: number } | null>(null);
  const [sessions, setSessions] = useState(0);
  const openDialog = (editing: PayrollBeneficiary | null) => {
    setSessions((n) => n + 1);
    setDialog({ editing, session: sessions + 1 });
  };
  const [deleting, setDeleting] = useState<PayrollBeneficiary | null>(null);
  const query = useQuery(beneficiariesQuery(schoolId, { search }));
  const remove = useDeleteEmployee(schoolId);
  const counts = query.data?.counts;

  const columns: Column<PayrollBeneficiary>[] = [
    { key: 'name', header: 'Nom', cell: (b) => <span className="font-medium">{b.name}</span> },
    { key: 'type', header: 'Catégorie', cell: (b) => <ColorBadge color={b.typeColor}>{b.typeLabel}</ColorBadge> },
    { key: 'position', header: 'Poste', cell: (b) => b.position || '—' },
    { key: 'salary', header: 'Salaire', cell: (b) => (b.type === 'employee' && b.employee ? formatAmount(b.employee.baseSalary) : '—') },
    { key: 'phone', header: 'Téléphone', cell: (b) => b.phone || '—' },
    { key: 'status', header: 'Statut', cell: (b) => (b.isActive ? <ColorBadge color="emerald">Actif</ColorBadge> : <ColorBadge color="rose">Inactif</ColorBadge>) },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (b) =>
        b.type === 'employee' ? (
          <div className="flex justify-end gap-1">
            <Button size="sm" variant="ghost" onClick={() => openDialog(b)}>
              <Pencil aria-hidden className="size-4" />
              Modifier
            </Button>
            <Button size="sm" variant="ghost" className="text-rose-600" onClick={() => setDeleting(b)}>
              <Trash2 aria-hidden className="size-4" />
              Supprimer
            </Button>
          </div>
        ) : null,
    },
  ];

  const submitSearch = (e: FormEvent) => {
    e.preventDefault();
    setSearch(typed.trim());
  };

  return (
    <div className="space-y-6">
      <HrHeader
        back={HR_HUB}
        icon={Users}
        title="Employés"
        subtitle="Personnel de l'établissement"
        action={
          <Button onClick={() => openDialog(null)}>
            <Plus aria-hidden className="size-4" />
            Nouvel employé
          </Button>
        }
      />
      {counts && (
        <div className="grid gap-4 sm:grid-cols-3">
          <FigureTile label="Total" value={counts.total} />
          <FigureTile label="Enseignants" value={counts.teachers} />
          <FigureTile label="Employés" value={counts.employees} />
        </div>
      )}
      <Card>
        <CardHeader className="flex flex-wrap items-center justify-between gap-3">
          <CardTitle>Enseignants et personnel non-enseignant</CardTitle>
          <form onSubmit={submitSearch} role="search">
            <Input value={typed} onChange={(e) => setTyped(e.target.value)} placeholder="Rechercher (nom, poste…)" aria-label="Rechercher (nom, poste…)" className="w-64" />
          </form>
        </CardHeader>
        <CardContent>
          <DataTable
            columns={columns}
            rows={query.data?.items}
            rowKey={(b) => `${b.type}:${b.id}`}
            loading={query.isLoading}
            error={query.isError ? errorText(query.error, 'Erreur lors du chargement') : undefined}
            emptyTitle="Aucun employé pour le moment."
          />
        </CardContent>
      </Card>
      <EmployeeDialog key={dialog?.session ?? 0} schoolId={schoolId} editing={dialog?.editing ?? null} open={!!dialog} onOpenChange={(open) => !open && setDialog(null)} />
      <ConfirmDialog
        open={!!deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Supprimer l'employé ?"
        description={`${deleting?.employee?.fullname ?? deleting?.name ?? ''} sera définitivement supprimé. Cette action est impossible si des opérations RH lui sont rattachées.`}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            const answer = await remove.mutateAsync(deleting!.employee?.id ?? deleting!.id);
            if (answer?.message) toast.success(answer.message);
          } catch (e) {
            toast.error(errorText(e, 'Suppression impossible'));
          }
        }}
      />
    </div>
  );
}

/** The school's teachers and employees; employees are created, edited and deleted here. */
export function EmployeesPage() {
  usePageTitle('Employés');
  return (
    <DirectionPageFrame label="Employés" icon={Users} withYear={false}>
      {({ schoolId }) => <EmployeeList key={schoolId} schoolId={schoolId} />}
    </DirectionPageFrame>
  );
}
