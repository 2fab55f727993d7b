import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Field } from '@/shared/form';
import { schoolToday } from '@/shared/format';
import { FormDialog, SegmentedFilter } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Input, Textarea } from '@/shared/ui';
import { bookKeys, budgetQuery, methodsQuery, useSaveRecette } from './books.queries';
import type { RevenueItem } from './books.types';
import { budgetLineOption, recetteBody, recetteError, type RecetteDraft } from './bookRules';
import { accountsQuery, donorsQuery, partiesQuery, useDeleteAttachment } from './directory.queries';
import { NewToggle, QuickClient, QuickDonor } from './QuickCreate';
import { AmountInput } from './AmountInput';
import { AttachmentsPicker, ChoiceSelect, FILES_NOT_ATTACHED_TEXT, useAttachmentsDraft } from './shared';

function initialDraft(entry: RevenueItem | null): RecetteDraft {
  return {
    type: entry?.type ?? 'don',
    label: entry?.label ?? '',
    amount: entry ? String(entry.amount) : '0',
    date: entry?.date?.slice(0, 10) ?? schoolToday(),
    method: entry?.method ?? null,
    reference: entry?.reference ?? '',
    notes: entry?.notes ?? '',
    budgetLineId: entry?.budgetLine?.id ?? null,
    operationAccountId: entry?.operationAccount?.id ?? null,
    treasuryAccountId: entry?.treasuryAccount?.id ?? null,
    clientId: entry?.client?.id ?? null,
    donorId: entry?.donor?.id ?? null,
  };
}

export interface RevenueDialogProps {
  open: boolean;
  /** The revenue edited; none for a new one. */
  entry: RevenueItem | null;
  schoolId: string;
  /** The year of the list, sent with a creation. */
  yearId: string | undefined;
  onClose: () => void;
}

/** "Nouvelle recette" / "Modifier la recette": a gift or a sale, its links and its documents. */
export function RevenueDialog({ open, entry, schoolId, yearId, onClose }: RevenueDialogProps) {
  const queryClient = useQueryClient();
  const [draft, setDraft] = useState<RecetteDraft>(() => initialDraft(entry));
  const [removed, setRemoved] = useState<string[]>([]);
  const [quick, setQuick] = useState(false);
  const files = useAttachmentsDraft('recette', entry?.id ?? null);
  const { reset } = files;
  const save = useSaveRecette(schoolId);
  const removeDocument = useDeleteAttachment(() => [bookKeys.revenues(schoolId)]);
  const donors = useQuery({ ...donorsQuery(schoolId), enabled: open && !!schoolId });
  const clients = useQuery({ ...partiesQuery('clients', schoolId), enabled: open && !!schoolId });
  const revenueAccounts = useQuery({ ...accountsQuery('revenue'), enabled: open });
  const treasury = useQuery({ ...accountsQuery('treasury'), enabled: open });
  const budget = useQuery({ ...budgetQuery(schoolId), enabled: open && !!schoolId });
  const methods = useQuery({ ...methodsQuery(schoolId), enabled: open && !!schoolId });

  useEffect(() => {
    if (!open) return;
    setDraft(initialDraft(entry));
    setRemoved([]);
    setQuick(false);
    reset(entry?.id ?? null);
  }, [open, entry, reset]);

  const set = <K extends keyof RecetteDraft>(key: K, value: RecetteDraft[K]) => setDraft((d) => ({ ...d, [key]: value }));
  const lines = budget.data?.budget?.revenueLines ?? [];
  const documents = [...(entry?.documents ?? []).filter((d) => !removed.includes(d.id)), ...files.attached];
  const gift = draft.type === 'don';

  const submit = async () => {
    const failure = recetteError(draft);
    if (failure) throw new Error(failure);
    let message: string | undefined;
    try {
      const outcome = await files.saveThenUpload(async (id) => {
        const body = recetteBody(draft);
        if (!id && yearId) body.yearId = yearId;
        const answer = await save.mutateAsync({ id, body });
        message = answer?.message;
        return answer?.recette?.id ?? null;
      });
      if (outcome !== 'saved' && outcome.filesLeft > 0) toast.warning(FILES_NOT_ATTACHED_TEXT);
      else if (message) toast.success(message);
    } finally {
      if (files.pending.length > 0) {
        await queryClient.invalidateQueries({ queryKey: bookKeys.revenues(schoolId) });
      }
    }
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && onClose()}
      title={files.isEditing ? 'Modifier la recette' : 'Nouvelle recette'}
      description="Enregistrez un don ou une vente, rattachez-le éventuellement à une ligne du budget et joignez les pièces justificatives."
      submitLabel={files.isEditing ? 'Enregistrer' : 'Ajouter la recette'}
      errorFallback="Une erreur est survenue"
      size="lg"
      onSubmit={submit}
    >
      <SegmentedFilter
        label="Type de recette"
        value={draft.type}
        onChange={(v) => {
          set('type', v as RecetteDraft['type']);
          setQuick(false);
        }}
        options={[
          { value: 'don', label: 'Don' },
          { value: 'vente', label: 'Vente' },
        ]}
      />
      <Field id="recette-label" label="Libellé" required>
        <Input
          id="recette-label"
          value={draft.label}
          onChange={(e) => set('label', e.target.value)}
          placeholder={gift ? 'Ex : Don APE, Subvention mairie…' : 'Ex : Vente uniformes, Fournitures…'}
        />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <AmountInput id="recette-amount" value={draft.amount} onChange={(v) => set('amount', v)} />
        <Field id="recette-date" label="Date de paiement" required>
          <Input id="recette-date" type="date" value={draft.date} onChange={(e) => set('date', e.target.value)} />
        </Field>
      </div>
      <section className="space-y-2 rounded-lg border border-slate-200 p-3">
        <div className="flex items-center justify-between gap-2">
          <h3 className="text-sm font-semibold text-slate-800">{gift ? 'Donateur' : 'Client'}</h3>
          <NewToggle open={quick} onToggle={() => setQuick(!quick)} />
        </div>
        {gift ? (
          <ChoiceSelect
            id="recette-donor"
            label="Donateur"
            value={draft.donorId}
            onChange={(v) => set('donorId', v)}
            placeholder="Sélectionner un donateur"
            options={(donors.data?.items ?? []).map((d) => ({ value: d.id, label: d.phone ? `${d.name} · ${d.phone}` : d.name }))}
          />
        ) : (
          <ChoiceSelect
            id="recette-client"
            label="Client"
            value={draft.clientId}
            onChange={(v) => set('clientId', v)}
            placeholder="Sélectionner un client"
            options={(clients.data?.items ?? []).map((c) => ({ value: c.id, label: c.phone ? `${c.name} · ${c.phone}` : c.name }))}
          />
        )}
        {quick &&
          (gift ? (
            <QuickDonor
              schoolId={schoolId}
              onCreated={(id) => {
                set('donorId', id);
                setQuick(false);
              }}
            />
          ) : (
            <QuickClient
              schoolId={schoolId}
              onCreated={(id) => {
                set('clientId', id);
                setQuick(false);
              }}
            />
          ))}
      </section>
      <ChoiceSelect
        id="recette-account"
        label="Type de recette (compte)"
        value={draft.operationAccountId}
        onChange={(v) => set('operationAccountId', v)}
        placeholder="Sélectionner un compte"
        noneLabel="Aucun"
        help="Compte de produit crédité (utile pour le journal)."
        options={(revenueAccounts.data?.items ?? []).map((a) => ({ value: a.id, label: a.label }))}
      />
      <ChoiceSelect
        id="recette-budget-line"
        label="Ligne budgétaire"
        value={draft.budgetLineId}
        onChange={(v) => set('budgetLineId', v)}
        placeholder="Rattacher à une ligne"
        noneLabel="Aucune"
        help={`Alimente le réalisé du budget.${lines.length === 0 ? ' (aucune ligne-recette au budget)' : ''}`}
        options={lines.map(budgetLineOption)}
      />
      <div className="grid gap-4 sm:grid-cols-2">
        <ChoiceSelect
          id="recette-treasury"
          label="Compte de trésorerie"
          value={draft.treasuryAccountId}
          onChange={(v) => set('treasuryAccountId', v)}
          placeholder="Caisse, banque…"
          noneLabel="Aucun"
          options={(treasury.data?.items ?? []).map((a) => ({ value: a.id, label: a.name }))}
        />
        <ChoiceSelect
          id="recette-method"
          label="Méthode"
          value={draft.method}
          onChange={(v) => set('method', v)}
          placeholder="Méthode"
          noneLabel="Non précisée"
          options={(methods.data ?? []).map((m) => ({ value: m.method, label: m.label }))}
        />
      </div>
      <Field id="recette-reference" label="Référence externe" help="Le n° de reçu interne est généré automatiquement.">
        <Input id="recette-reference" value={draft.reference} onChange={(e) => set('reference', e.target.value)} placeholder="ID transaction MoMo, n° chèque…" />
      </Field>
      <Field id="recette-notes" label="Notes">
        <Textarea id="recette-notes" value={draft.notes} onChange={(e) => set('notes', e.target.value)} />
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
