import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Field } from '@/shared/form';
import { schoolToday } from '@/shared/format';
import { FormDialog } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Input, Textarea } from '@/shared/ui';
import { AmountInput } from './AmountInput';
import { bookKeys, budgetQuery, methodsQuery, useSaveDonation } from './books.queries';
import type { ExternalDonation } from './books.types';
import { BENEFICIARY_TYPES, budgetLineOption, donationBody, donationError, isLegal, type DonationDraft } from './bookRules';
import { accountsQuery, useDeleteAttachment } from './directory.queries';
import { AttachmentsPicker, ChoiceSelect, FILES_NOT_ATTACHED_TEXT, useAttachmentsDraft } from './shared';

function initialDraft(entry: ExternalDonation | null): DonationDraft {
  return {
    beneficiaryType: entry?.beneficiaryType ?? 'other',
    companyName: entry?.beneficiaryCompanyName ?? '',
    firstname: entry?.beneficiaryFirstname ?? '',
    lastname: entry?.beneficiaryLastname ?? '',
    phone: entry?.beneficiaryPhone ?? '',
    email: entry?.beneficiaryEmail ?? '',
    address: entry?.beneficiaryAddress ?? '',
    idNumber: entry?.beneficiaryIdNumber ?? '',
    purpose: entry?.purpose ?? '',
    amount: entry ? String(entry.amount) : '0',
    date: entry?.date?.slice(0, 10) ?? schoolToday(),
    method: entry?.method ?? null,
    reference: entry?.reference ?? '',
    notes: entry?.notes ?? '',
    budgetLineId: entry?.budgetLine?.id ?? null,
    operationAccountId: entry?.operationAccount?.id ?? null,
    treasuryAccountId: entry?.treasuryAccount?.id ?? null,
  };
}

export interface DonationDialogProps {
  open: boolean;
  entry: ExternalDonation | null;
  schoolId: string;
  yearId: string | undefined;
  onClose: () => void;
}

/** "Nouvelle donation externe" / "Modifier la donation": the beneficiary, the gift, its links and documents. */
export function DonationDialog({ open, entry, schoolId, yearId, onClose }: DonationDialogProps) {
  const queryClient = useQueryClient();
  const [draft, setDraft] = useState<DonationDraft>(() => initialDraft(entry));
  const [removed, setRemoved] = useState<string[]>([]);
  const files = useAttachmentsDraft('donation_externe', entry?.id ?? null);
  const { reset } = files;
  const save = useSaveDonation(schoolId);
  const removeDocument = useDeleteAttachment(() => [bookKeys.donations(schoolId)]);
  const expenseAccounts = useQuery({ ...accountsQuery('expense'), enabled: open });
  const treasury = useQuery({ ...accountsQuery('treasury'), enabled: open });
  const budget = useQuery({ ...budgetQuery(schoolId), enabled: open && !!schoolId });
  const methods = useQuery({ ...methodsQuery(schoolId), enabled: open && !!schoolId });

  useEffect(() => {
    if (!open) return;
    setDraft(initialDraft(entry));
    setRemoved([]);
    reset(entry?.id ?? null);
  }, [open, entry, reset]);

  const set = <K extends keyof DonationDraft>(key: K, value: DonationDraft[K]) => setDraft((d) => ({ ...d, [key]: value }));
  const lines = budget.data?.budget?.expenseLines ?? [];
  const documents = [...(entry?.documents ?? []).filter((d) => !removed.includes(d.id)), ...files.attached];
  const legal = isLegal(draft.beneficiaryType);

  const submit = async () => {
    const failure = donationError(draft);
    if (failure) throw new Error(failure);
    let message: string | undefined;
    try {
      const outcome = await files.saveThenUpload(async (id) => {
        const body = donationBody(draft);
        if (!id && yearId) body.yearId = yearId;
        const answer = await save.mutateAsync({ id, body });
        message = answer?.message;
        return answer?.donation?.id ?? null;
      });
      if (outcome !== 'saved' && outcome.filesLeft > 0) toast.warning(FILES_NOT_ATTACHED_TEXT);
      else if (message) toast.success(message);
    } finally {
      if (files.pending.length > 0) await queryClient.invalidateQueries({ queryKey: bookKeys.donations(schoolId) });
    }
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && onClose()}
      title={files.isEditing ? 'Modifier la donation' : 'Nouvelle donation externe'}
      description="Enregistrez un don versé par l'école à un tiers, rattachez-le éventuellement à une ligne du budget et joignez les pièces justificatives."
      submitLabel={files.isEditing ? 'Enregistrer' : 'Ajouter la donation'}
      errorFallback="Une erreur est survenue"
      size="lg"
      onSubmit={submit}
    >
      <section className="space-y-3 rounded-lg border border-slate-200 p-3">
        <h3 className="text-sm font-semibold text-slate-800">Bénéficiaire</h3>
        <ChoiceSelect
          id="donation-type"
          label="Type"
          required
          value={draft.beneficiaryType}
          onChange={(v) => v && set('beneficiaryType', v as DonationDraft['beneficiaryType'])}
          placeholder="Type de bénéficiaire"
          options={BENEFICIARY_TYPES.map((t) => ({ value: t.value, label: t.label }))}
        />
        {legal ? (
          <Field id="donation-company" label="Raison sociale" required>
            <Input id="donation-company" value={draft.companyName} onChange={(e) => set('companyName', e.target.value)} placeholder="Ex : Association des parents d'élèves" />
          </Field>
        ) : (
          <div className="grid gap-3 sm:grid-cols-2">
            <Field id="donation-firstname" label="Prénom" required>
              <Input id="donation-firstname" value={draft.firstname} onChange={(e) => set('firstname', e.target.value)} />
            </Field>
            <Field id="donation-lastname" label="Nom" required>
              <Input id="donation-lastname" value={draft.lastname} onChange={(e) => set('lastname', e.target.value)} />
            </Field>
          </div>
        )}
        <div className="grid gap-3 sm:grid-cols-2">
          <Field id="donation-phone" label="Téléphone">
            <Input id="donation-phone" value={draft.phone} onChange={(e) => set('phone', e.target.value)} />
          </Field>
          <Field id="donation-email" label="Email">
            <Input id="donation-email" type="email" value={draft.email} onChange={(e) => set('email', e.target.value)} />
          </Field>
          <Field id="donation-address" label="Adresse">
            <Input id="donation-address" value={draft.address} onChange={(e) => set('address', e.target.value)} />
          </Field>
          <Field id="donation-id-number" label="Pièce / RCCM / IFU">
            <Input id="donation-id-number" value={draft.idNumber} onChange={(e) => set('idNumber', e.target.value)} />
          </Field>
        </div>
      </section>
      <Field id="donation-purpose" label="Objet du don" required>
        <Input id="donation-purpose" value={draft.purpose} onChange={(e) => set('purpose', e.target.value)} placeholder="Ex : Aide scolaire, soutien à une famille…" />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <AmountInput id="donation-amount" value={draft.amount} onChange={(v) => set('amount', v)} />
        <Field id="donation-date" label="Date du don" required>
          <Input id="donation-date" type="date" value={draft.date} onChange={(e) => set('date', e.target.value)} />
        </Field>
      </div>
      <ChoiceSelect
        id="donation-account"
        label="Nature comptable (compte de charge)"
        value={draft.operationAccountId}
        onChange={(v) => set('operationAccountId', v)}
        placeholder="Sélectionner un compte"
        noneLabel="Aucun"
        help="Compte de charge débité (utile pour le journal)."
        options={(expenseAccounts.data?.items ?? []).map((a) => ({ value: a.id, label: a.label }))}
      />
      <ChoiceSelect
        id="donation-budget-line"
        label="Ligne budgétaire"
        value={draft.budgetLineId}
        onChange={(v) => set('budgetLineId', v)}
        placeholder="Rattacher à une ligne"
        noneLabel="Aucune"
        help={`Alimente le réalisé du budget.${lines.length === 0 ? ' (aucune ligne-dépense au budget)' : ''}`}
        options={lines.map(budgetLineOption)}
      />
      <div className="grid gap-4 sm:grid-cols-2">
        <ChoiceSelect
          id="donation-treasury"
          label="Compte de trésorerie"
          value={draft.treasuryAccountId}
          onChange={(v) => set('treasuryAccountId', v)}
          placeholder="Caisse, banque…"
          noneLabel="Aucun"
          options={(treasury.data?.items ?? []).map((a) => ({ value: a.id, label: a.name }))}
        />
        <ChoiceSelect
          id="donation-method"
          label="Méthode"
          value={draft.method}
          onChange={(v) => set('method', v)}
          placeholder="Méthode"
          noneLabel="Non précisée"
          options={(methods.data ?? []).map((m) => ({ value: m.method, label: m.label }))}
        />
      </div>
      <Field id="donation-reference" label="Référence externe" help="Le n° de reçu interne est généré automatiquement.">
        <Input id="donation-reference" value={draft.reference} onChange={(e) => set('reference', e.target.value)} placeholder="ID transaction MoMo, n° chèque…" />
      </Field>
      <Field id="donation-notes" label="Notes">
        <Textarea id="donation-notes" value={draft.notes} onChange={(e) => set('notes', e.target.value)} />
      </Field>
      <AttachmentsPicker
        existing={documents}
        pending={files.pending}
        onPendingChange={files.setPending}
        onRemoveExisting={async (a) => {
          await removeDocument.mutateAsync(a.id);
          setRemoved((r) => [...r, a.id]);
        }}
      />
    </FormDialog>
  );
}
