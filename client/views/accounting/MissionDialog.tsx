import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { paymentMethodsQuery } from '@/views/enrolment';
import { Field } from '@/shared/form';
import { schoolToday } from '@/shared/format';
import { FormDialog } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from '@/shared/ui';
import { AccountSelect } from './AccountSelect';
import { BeneficiarySelect } from './BeneficiarySelect';
import { useDeleteAttachment } from './directory.queries';
import { AttachmentsPicker, BudgetLineSelect, FILES_NOT_ATTACHED_TEXT, francs, useAttachmentsDraft } from './shared';
import { spendingKeys, useSaveMission } from './spending.queries';
import type { Mission, MissionInput, MissionType } from './spending.types';

const NONE = '__none__';
const orNull = (v: string) => (v.trim() ? v.trim() : null);
const amountOf = (text: string) => (text.trim() === '' ? 0 : Number(text));

interface MissionForm {
  type: MissionType;
  missionary: { type: 'teacher' | 'employee'; id: string } | null;
  object: string;
  location: string;
  itinerary: string;
  departureDate: string;
  returnDate: string;
  transportationMode: string;
  missionaryIdDocument: string;
  costs: [string, string, string, string];
  budgetLineId: string | null;
  operationAccountId: string | null;
  treasuryAccountId: string | null;
  method: string | null;
  paidAt: string;
  reference: string;
  notes: string;
}

function formOf(m: Mission | null): MissionForm {
  const today = schoolToday();
  if (!m)
    return {
      type: 'internal',
      missionary: null,
      object: '',
      location: '',
      itinerary: '',
      departureDate: today,
      returnDate: today,
      transportationMode: '',
      missionaryIdDocument: '',
      costs: ['0', '0', '0', '0'],
      budgetLineId: null,
      operationAccountId: null,
      treasuryAccountId: null,
      method: null,
      paidAt: today,
      reference: '',
      notes: '',
    };
  return {
    type: m.type,
    missionary: { type: m.missionary.type, id: m.missionary.id },
    object: m.object,
    location: m.location,
    itinerary: m.itinerary ?? '',
    departureDate: m.departureDate,
    returnDate: m.returnDate,
    transportationMode: m.transportationMode ?? '',
    missionaryIdDocument: m.missionaryIdDocument ?? '',
    costs: [String(m.transportCost), String(m.foodCost), String(m.accommodationCost), String(m.communicationCost)],
    budgetLineId: m.budgetLine?.id ?? null,
    operationAccountId: m.operationAccount?.id ?? null,
    treasuryAccountId: m.treasuryAccount?.id ?? null,
    method: m.method,
    paidAt: m.date.slice(0, 10),
    reference: m.externalReference ?? '',
    notes: m.notes ?? '',
  };
}

/** The first refusal of the mission form, in the order the form checks them. */
export function missionError(f: Pick<MissionForm, 'missionary' | 'object' | 'location' | 'departureDate' | 'returnDate' | 'costs'>): string | null {
  if (!f.missionary) return 'Le missionnaire est requis';
  if (!f.object.trim()) return "L'objet de la mission est requis";
  if (!f.location.trim()) return 'Le lieu de la mission est requis';
  if (!f.departureDate) return 'La date de départ est requise';
  if (!f.returnDate) return 'La date de retour est requise';
  if (f.returnDate < f.departureDate) return 'La date de retour doit être postérieure ou égale à la date de départ';
  if (!(f.costs.reduce((sum, c) => sum + amountOf(c), 0) > 0)) return 'Le total des frais doit être supérieur à 0';
  return null;
}

const costLabels = ['Transport', 'Restauration', 'Hébergement', 'Communication'] as const;

/** "Nouvelle mission" / "Modifier la mission", with its documents. */
export function MissionDialog({ schoolId, yearId, open, mission, onOpenChange }: { schoolId: string; yearId: string | undefined; open: boolean; mission: Mission | null; onOpenChange: (open: boolean) => void }) {
  const [form, setForm] = useState<MissionForm>(() => formOf(mission));
  const [openedOn, setOpenedOn] = useState<Mission | null | undefined>(undefined);
  const draft = useAttachmentsDraft('mission', mission?.id ?? null);
  const [existing, setExisting] = useState(mission?.documents ?? []);
  if (open && openedOn !== mission) {
    setOpenedOn(mission);
    setForm(formOf(mission));
    setExisting(mission?.documents ?? []);
    draft.reset(mission?.id ?? null);
  }
  const save = useSaveMission(schoolId);
  const removeAttachment = useDeleteAttachment(() => [spendingKeys.missions(schoolId)]);
  const methods = useQuery({ ...paymentMethodsQuery(schoolId, yearId), enabled: open && !!schoolId }).data ?? [];
  const set = (patch: Partial<MissionForm>) => setForm((f) => ({ ...f, ...patch }));
  const total = form.costs.reduce((sum, c) => sum + amountOf(c), 0);

  const submit = async () => {
    const refusal = missionError(form);
    if (refusal || !form.missionary) throw new Error(refusal ?? 'Le missionnaire est requis');
    const body: MissionInput = {
      type: form.type,
      object: form.object.trim(),
      location: form.location.trim(),
      itinerary: orNull(form.itinerary),
      departureDate: form.departureDate,
      returnDate: form.returnDate,
      transportationMode: orNull(form.transportationMode),
      missionaryIdDocument: orNull(form.missionaryIdDocument),
      beneficiaryType: form.missionary.type,
      beneficiaryId: form.missionary.id,
      transportCost: amountOf(form.costs[0]),
      foodCost: amountOf(form.costs[1]),
      accommodationCost: amountOf(form.costs[2]),
      communicationCost: amountOf(form.costs[3]),
      budgetLineId: form.budgetLineId,
      operationAccountId: form.operationAccountId,
      treasuryAccountId: form.treasuryAccountId,
      method: form.method,
      reference: orNull(form.reference),
      paidAt: form.paidAt,
      notes: orNull(form.notes),
    };
    let message: string | undefined;
    const outcome = await draft.saveThenUpload(async (id) => {
      const answer = await save.mutateAsync({ missionId: id, body: id ? body : { ...body, yearId } });
      message = answer?.message;
      return id ?? answer?.mission?.id;
    });
    if (outcome !== 'saved' && outcome.filesLeft > 0) toast.info(FILES_NOT_ATTACHED_TEXT);
    else if (message) toast.success(message);
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => setOpenedOn(undefined)}
      size="lg"
      title={mission ? 'Modifier la mission' : 'Nouvelle mission'}
      description="Enregistrez une mission, ses frais et son missionnaire, rattachez-la éventuellement à une ligne du budget et joignez les pièces justificatives."
      submitLabel={draft.isEditing ? 'Enregistrer' : 'Ajouter la mission'}
      errorFallback="Une erreur est survenue"
      onSubmit={submit}
    >
      <div className="space-y-4">
        <div className="grid gap-3 sm:grid-cols-2">
          <Field id="mission-type" label="Type de mission" required>
            <Select value={form.type} onValueChange={(v) => set({ type: v as MissionType })}>
              <SelectTrigger id="mission-type">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="internal">Interne</SelectItem>
                <SelectItem value="external">Externe</SelectItem>
              </SelectContent>
            </Select>
          </Field>
          <BeneficiarySelect id="mission-missionary" schoolId={schoolId} enabled={open} value={form.missionary} onChange={(b) => set({ missionary: b ? { type: b.type, id: b.id } : null })} />
        </div>
        <Field id="mission-object" label="Objet de la mission" required>
          <Input id="mission-object" placeholder="Ex : Formation pédagogique, réunion de zone…" value={form.object} onChange={(e) => set({ object: e.target.value })} />
        </Field>
        <div className="grid gap-3 sm:grid-cols-2">
          <Field id="mission-location" label="Lieu" required>
            <Input id="mission-location" placeholder="Ex : Parakou" value={form.location} onChange={(e) => set({ location: e.target.value })} />
          </Field>
          <Field id="mission-itinerary" label="Itinéraire">
            <Input id="mission-itinerary" placeholder="Cotonou → Parakou" value={form.itinerary} onChange={(e) => set({ itinerary: e.target.value })} />
          </Field>
          <Field id="mission-departure" label="Date de départ" required>
            <Input id="mission-departure" type="date" value={form.departureDate} onChange={(e) => set({ departureDate: e.target.value })} />
          </Field>
          <Field id="mission-return" label="Date de retour" required>
            <Input id="mission-return" type="date" value={form.returnDate} onChange={(e) => set({ returnDate: e.target.value })} />
          </Field>
          <Field id="mission-transport-mode" label="Mode de transport">
            <Input id="mission-transport-mode" placeholder="Ex : Véhicule de service" value={form.transportationMode} onChange={(e) => set({ transportationMode: e.target.value })} />
          </Field>
          <Field id="mission-id-document" label="N° pièce d'identité du missionnaire">
            <Input id="mission-id-document" value={form.missionaryIdDocument} onChange={(e) => set({ missionaryIdDocument: e.target.value })} />
          </Field>
        </div>
        <fieldset className="space-y-2 rounded-lg border border-slate-200 p-3">
          <div className="flex items-center justify-between">
            <legend className="text-sm font-semibold text-slate-800">Frais de mission (FCFA)</legend>
            <span className="text-sm font-semibold text-brand" data-testid="mission-total">
              Total : {francs(total)}
            </span>
          </div>
          <div className="grid gap-3 sm:grid-cols-4">
            {costLabels.map((label, i) => (
              <Field key={label} id={`mission-cost-${i}`} label={label}>
                <Input
                  id={`mission-cost-${i}`}
                  type="number"
                  min={0}
                  step={1}
                  value={form.costs[i]}
                  onChange={(e) => {
                    const costs = [...form.costs] as MissionForm['costs'];
                    costs[i] = e.target.value;
                    set({ costs });
                  }}
                />
              </Field>
            ))}
          </div>
        </fieldset>
        <div className="grid gap-3 sm:grid-cols-2">
          <BudgetLineSelect id="mission-budget" schoolId={schoolId} category="expense" value={form.budgetLineId} onChange={(v) => set({ budgetLineId: v })} />
          <AccountSelect id="mission-account" category="expense" label="Type de dépense (compte)" noneLabel="Non précisé" help="Compte de charge débité (utile pour le journal)." value={form.operationAccountId} onChange={(v) => set({ operationAccountId: v })} />
          <AccountSelect id="mission-treasury" category="treasury" label="Compte de trésorerie" placeholder="Caisse, banque…" noneLabel="Non précisé" value={form.treasuryAccountId} onChange={(v) => set({ treasuryAccountId: v })} />
          <Field id="mission-method" label="Méthode">
            <Select value={form.method ?? NONE} onValueChange={(v) => set({ method: v === NONE ? null : v })}>
              <SelectTrigger id="mission-method">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={NONE}>Non précisée</SelectItem>
                {methods.map((m) => (
                  <SelectItem key={m.method} value={m.method}>
                    {m.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Field>
          <Field id="mission-paid-at" label="Date de paiement" required>
            <Input id="mission-paid-at" type="date" value={form.paidAt} onChange={(e) => set({ paidAt: e.target.value })} />
          </Field>
          <Field id="mission-reference" label="Référence externe" help="La référence interne est générée automatiquement.">
            <Input id="mission-reference" placeholder="ID transaction MoMo, n° chèque…" value={form.reference} onChange={(e) => set({ reference: e.target.value })} />
          </Field>
        </div>
        <Field id="mission-notes" label="Notes">
          <Textarea id="mission-notes" value={form.notes} onChange={(e) => set({ notes: e.target.value })} />
        </Field>
        <AttachmentsPicker
          existing={[...existing, ...draft.attached]}
          onRemoveExisting={async (attachment) => {
            await removeAttachment.mutateAsync(attachment.id);
            setExisting((list) => list.filter((a) => a.id !== attachment.id));
          }}
          pending={draft.pending}
          onPendingChange={draft.setPending}
        />
      </div>
    </FormDialog>
  );
}
