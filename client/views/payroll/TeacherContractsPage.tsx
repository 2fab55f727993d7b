import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { FileSignature, MoreHorizontal } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatDate } from '@/shared/format';
import { ConfirmDialog, DataTable, FormDialog, errorText, type Column } from '@/shared/list';
import { DateInput, MoneyInput } from '@/shared/form';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { PaidMonthsSelector, schoolTeachersQuery } from '@/views/staff';
import { teacherContractsQuery, useContractAction, useCreateContract, useUpdateContract } from './payroll.queries';
import type { ContractType, TeacherContract } from './payroll.types';
import { CONTRACT_BADGE, contractSalary } from './payrollRules';
import { contractActions, creationBody, editBody, EMPTY_CONTRACT, formOf, type ContractForm } from './contractRules';

const TYPES: { value: ContractType; label: string }[] = [
  { value: 'permanent', label: 'Permanent' },
  { value: 'vacataire', label: 'Vacataire' },
  { value: 'ape', label: 'APE' },
];

function ContractFields({ form, set, teachers }: { form: ContractForm; set: (c: Partial<ContractForm>) => void; teachers?: { id: string; fullname: string }[] }) {
  return (
    <div className="space-y-3">
      {teachers && (
        <div className="space-y-1.5">
          <Label htmlFor="contract-teacher">Enseignant *</Label>
          <Select value={form.membershipId || undefined} onValueChange={(membershipId) => set({ membershipId })}>
            <SelectTrigger id="contract-teacher" aria-label="Enseignant">
              <SelectValue placeholder="Selectionner un enseignant" />
            </SelectTrigger>
            <SelectContent>
              {teachers.map((t) => (
                <SelectItem key={t.id} value={t.id}>
                  {t.fullname}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="contract-type">Type de contrat *</Label>
        <Select value={form.type || undefined} onValueChange={(v) => set({ type: v as ContractType })}>
          <SelectTrigger id="contract-type" aria-label="Type de contrat">
            <SelectValue placeholder="Selectionner un type" />
          </SelectTrigger>
          <SelectContent>
            {TYPES.map((t) => (
              <SelectItem key={t.value} value={t.value}>
                {t.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <div className="space-y-1.5">
          <Label htmlFor="contract-start">Date de debut *</Label>
          <DateInput id="contract-start" value={form.startDate} onValueChange={(typed) => set({ startDate: typed })} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="contract-end">
            Date de fin {form.type === 'permanent' && <span className="text-slate-400">(optionnel)</span>}
          </Label>
          <DateInput id="contract-end" value={form.endDate} onValueChange={(typed) => set({ endDate: typed })} />
        </div>
      </div>
      {form.type === 'permanent' && (
        <>
          <div className="space-y-1.5">
            <Label htmlFor="contract-salary">Salaire mensuel (FCFA)</Label>
            <MoneyInput id="contract-salary" placeholder="0" value={form.salary} onValueChange={(typed) => set({ salary: typed })} />
          </div>
          <PaidMonthsSelector value={form.paidMonths} onChange={(paidMonths) => set({ paidMonths })} />
        </>
      )}
      {form.type === 'vacataire' && <p className="text-xs text-slate-600">Le tarif horaire des vacataires se definit au niveau des affectations de classes.</p>}
      <div className="space-y-1.5">
        <Label htmlFor="contract-notes">Notes</Label>
        <Textarea id="contract-notes" rows={3} placeholder="Notes supplementaires..." value={form.notes} onChange={(e) => set({ notes: e.target.value })} />
      </div>
    </div>
  );
}

function CreateDialog({ schoolId, yearId, open, onOpenChange }: { schoolId: string; yearId?: string; open: boolean; onOpenChange: (o: boolean) => void }) {
  const [form, setForm] = useState<ContractForm>(EMPTY_CONTRACT);
  const teachers = useQuery({ ...schoolTeachersQuery(schoolId, yearId), enabled: open });
  const create = useCreateContract(schoolId);
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => setForm(EMPTY_CONTRACT)}
      title="Nouveau contrat enseignant"
      description="Creer un nouveau contrat pour un enseignant."
      submitLabel="Creer le contrat"
      busyLabel="Creation..."
      errorFallback="Erreur lors de la creation du contrat"
      submitDisabled={teachers.isLoading}
      onSubmit={async () => {
        const missing = !form.membershipId
          ? 'Veuillez selectionner un enseignant'
          : !form.type
            ? 'Veuillez selectionner un type de contrat'
            : !form.startDate
              ? 'La date de debut est requise'
              : null;
        if (missing) {
          toast.error(missing);
          return false;
        }
        try {
          const answer = await create.mutateAsync(creationBody(form));
          toast.success(answer?.reference ? `Contrat ${answer.reference} cree avec succes` : 'Contrat cree avec succes');
        } catch {
          toast.error('Erreur lors de la creation du contrat');
          return false;
        }
      }}
    >
      <ContractFields form={form} set={(c) => setForm({ ...form, ...c })} teachers={teachers.data?.items ?? []} />
    </FormDialog>
  );
}

function EditDialog({ schoolId, contract, onClose }: { schoolId: string; contract: TeacherContract | null; onClose: () => void }) {
  const [form, setForm] = useState<ContractForm | null>(null);
  const update = useUpdateContract(schoolId);
  const current = form ?? (contract ? formOf(contract) : EMPTY_CONTRACT);
  return (
    <FormDialog
      open={!!contract}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setForm(null)}
      title="Modifier le contrat"
      description={contract ? `Contrat ${contract.reference} -- ${contract.teacher?.fullname ?? ''}` : ''}
      submitLabel="Enregistrer"
      errorFallback="Erreur lors de la mise a jour du contrat"
      submitDisabled={!current.type || !current.startDate}
      onSubmit={async () => {
        if (!contract) return;
        await update.mutateAsync({ id: contract.id, body: editBody(current) });
        toast.success('Contrat mis a jour avec succes');
      }}
    >
      <ContractFields form={current} set={(c) => setForm({ ...current, ...c })} />
    </FormDialog>
  );
}

type Pending = { contract: TeacherContract; action: 'activate' | 'terminate' | 'delete' };

function ActionDialog({ schoolId, pending, onClose }: { schoolId: string; pending: Pending | null; onClose: () => void }) {
  const [reason, setReason] = useState('');
  const act = useContractAction(schoolId);
  const c = pending?.contract;
  const texts = {
    activate: { title: 'Activer le contrat', confirm: 'Activer', busy: 'Activation...', done: 'Contrat active avec succes', failed: "Erreur lors de l'activation du contrat" },
    terminate: { title: 'Resilier le contrat', confirm: 'Resilier', busy: 'Resiliation...', done: 'Contrat resilie avec succes', failed: 'Erreur lors de la resiliation du contrat' },
    delete: { title: 'Supprimer le contrat', confirm: 'Supprimer', busy: 'Suppression...', done: 'Contrat supprime', failed: 'Erreur lors de la suppression du contrat' },
  }[pending?.action ?? 'activate'];
  const teacher = c?.teacher?.fullname ?? '-';
  return (
    <ConfirmDialog
      open={!!pending}
      onOpenChange={(open) => {
        if (!open) {
          setReason('');
          onClose();
        }
      }}
      title={texts.title}
      description={
        pending?.action === 'activate' ? (
          <span className="whitespace-pre-line">{`Voulez-vous activer le contrat ${c?.reference} pour ${teacher} ?\n\nCette action marquera le contrat comme signe et actif.`}</span>
        ) : pending?.action === 'terminate' ? (
          <span className="block space-y-2">
            <span className="block">{`Resilier le contrat ${c?.reference} pour ${teacher}.`}</span>
            <Label htmlFor="terminate-reason">Motif de resiliation (optionnel)</Label>
            <Textarea id="terminate-reason" rows={4} placeholder="Indiquez le motif de resiliation..." value={reason} onChange={(e) => setReason(e.target.value)} />
          </span>
        ) : (
          <span className="whitespace-pre-line">{`Voulez-vous vraiment supprimer le contrat ${c?.reference} ?\nCette action est irreversible.`}</span>
        )
      }
      confirmLabel={texts.confirm}
      busyLabel={texts.busy}
      cancelLabel="Annuler"
      destructive={pending?.action !== 'activate'}
      onConfirm={async () => {
        if (!pending) return;
        try {
          await act.mutateAsync({ id: pending.contract.id, action: pending.action, reason: reason.trim() || undefined });
          toast.success(texts.done);
          setReason('');
        } catch (e) {
          toast.error(texts.failed);
          throw e;
        }
      }}
    />
  );
}

function Contracts({ schoolId, yearId }: { schoolId: string; yearId?: string }) {
  const query = useQuery(teacherContractsQuery(schoolId, yearId));
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState<TeacherContract | null>(null);
  const [pending, setPending] = useState<Pending | null>(null);
  const labels = { edit: 'Modifier', activate: 'Activer', delete: 'Supprimer', terminate: 'Resilier' } as const;
  const columns: Column<TeacherContract>[] = [
    { key: 'ref', header: 'Reference', cell: (c) => <span className="font-mono text-xs">{c.reference}</span> },
    { key: 'teacher', header: 'Enseignant', cell: (c) => c.teacher?.fullname ?? '-' },
    { key: 'type', header: 'Type', cell: (c) => c.typeLabel },
    { key: 'status', header: 'Statut', cell: (c) => <Badge variant={CONTRACT_BADGE[c.status]}>{c.statusLabel}</Badge> },
    { key: 'start', header: 'Debut', cell: (c) => formatDate(c.startDate, '-') },
    { key: 'end', header: 'Fin', cell: (c) => formatDate(c.endDate, '-') },
    { key: 'salary', header: 'Salaire', cell: (c) => contractSalary(c) },
    {
      key: 'actions',
      header: 'Actions',
      cell: (c) => {
        const actions = contractActions(c.status);
        return (
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button size="icon-sm" variant="ghost" aria-label="Actions">
                <MoreHorizontal className="size-4" />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              {actions.map((a) => (
                <DropdownMenuItem key={a} onSelect={() => (a === 'edit' ? setEditing(c) : setPending({ contract: c, action: a }))}>
                  {labels[a]}
                </DropdownMenuItem>
              ))}
            </DropdownMenuContent>
          </DropdownMenu>
        );
      },
    },
  ];
  return (
    <Card>
      <CardHeader className="flex flex-row items-center justify-between">
        <div>
          <CardTitle>Contrats enseignants</CardTitle>
          {query.data?.year && <CardDescription>Annee academique: {query.data.year.label}</CardDescription>}
        </div>
        <Button onClick={() => setCreating(true)}>Nouveau contrat</Button>
      </CardHeader>
      <CardContent>
        <DataTable
          columns={columns}
          rows={query.data?.items}
          rowKey={(c) => c.id}
          loading={query.isLoading}
          error={query.isError ? errorText(query.error, 'Impossible de charger les contrats.') : undefined}
          emptyTitle="Aucun contrat trouve"
        />
      </CardContent>
      <CreateDialog schoolId={schoolId} yearId={yearId} open={creating} onOpenChange={setCreating} />
      <EditDialog schoolId={schoolId} contract={editing} onClose={() => setEditing(null)} />
      <ActionDialog schoolId={schoolId} pending={pending} onClose={() => setPending(null)} />
    </Card>
  );
}

/** The year's teacher contracts: creation, edit of drafts, activation, termination, deletion. */
export function TeacherContractsPage() {
  usePageTitle('Contrats enseignants');
  return (
    <DirectionPageFrame label="Contrats enseignants" icon={FileSignature} deniedTitle="Erreur" deniedText="Impossible de charger les donnees. Veuillez reessayer.">
      {({ schoolId, yearId }) => <Contracts key={schoolId} schoolId={schoolId} yearId={yearId} />}
    </DirectionPageFrame>
  );
}
