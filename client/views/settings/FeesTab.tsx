import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { BellRing, ChevronDown } from 'lucide-react';
import { PublicLinkCard, publicLinkUrl } from '@/shared/PublicLinkCard';
import { DateInput, MoneyInput } from '@/shared/form';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, cn, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Skeletons, Switch } from '@/shared/ui';
import { ConfirmDialog } from '@/shared/list';
import { formatNumber } from '@/shared/format';
import { toast, toastError } from '@/shared/toast';
import { classroomFeesQuery, useSaveClassroomFees } from './settings.queries';
import { sendPaymentReminders } from './settings.service';
import { classCountLabel, draftFromFee, draftIsValid, feeSumError, feesPayload, installmentTotal, isValidAmountText, readInt, visibleGroups, withInstallmentCount, type FeeDraft } from './feeRules';
import type { SettingsTabProps } from './settings.types';

const COUNT_OPTIONS = ['Pas de tranches', '1 tranche', '2 tranches', '3 tranches', '4 tranches'];

export function FeesTab({ schoolId, yearId }: SettingsTabProps) {
  const saveFees = useSaveClassroomFees(schoolId, yearId);
  const query = useQuery(classroomFeesQuery(schoolId, yearId));
  const [drafts, setDrafts] = useState<FeeDraft[]>([]);
  const [collapsed, setCollapsed] = useState<Set<string>>(new Set());
  const [saving, setSaving] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [sending, setSending] = useState(false);

  useEffect(() => {
    if (query.data) setDrafts((query.data.items ?? []).map(draftFromFee));
  }, [query.data]);

  const groups = visibleGroups(drafts);
  const change = (index: number, update: (d: FeeDraft) => FeeDraft) => setDrafts((all) => all.map((d, i) => (i === index ? update(d) : d)));

  const save = async () => {
    if (!drafts.every(draftIsValid)) return;
    const sumError = feeSumError(drafts);
    if (sumError) {
      toast.error(sumError);
      return;
    }
    setSaving(true);
    try {
      await saveFees.mutateAsync(feesPayload(drafts));
      toast.success('Frais enregistres avec succes');
    } catch (error) {
      toastError(error, "Une erreur s'est produite");
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="space-y-6">
      <PublicLinkCard
        title="Lien de paiement de scolarite"
        description="Partagez ce lien avec les parents pour leur permettre de payer la scolarite en ligne."
        url={publicLinkUrl('paiement-scolarite', schoolId)}
      />
      <Card>
        <CardHeader className="flex flex-row items-start justify-between gap-4">
          <div>
            <CardTitle>Frais par classe</CardTitle>
            <CardDescription>
              Definissez les frais d'inscription et de scolarite pour chaque classe. Les frais de scolarite peuvent etre repartis en tranches.
            </CardDescription>
          </div>
          <Button variant="outline" loading={sending} onClick={() => setConfirming(true)}>
            {!sending && <BellRing aria-hidden className="size-4" />}
            Envoyer les rappels d'echeance
          </Button>
        </CardHeader>
        <CardContent className="space-y-4">
          {query.isLoading ? (
            <Skeletons count={2} className="h-40 rounded-xl bg-slate-100" />
          ) : groups.length === 0 ? (
            <p className="py-8 text-center text-sm text-slate-500">Aucune classe trouvee pour cette ecole. Veuillez d'abord creer des classes.</p>
          ) : (
            <>
              {groups.map((g) => {
                const open = !collapsed.has(g.cycle);
                return (
                  <section key={g.cycle} className="rounded-xl border border-slate-200">
                    <button
                      type="button"
                      aria-expanded={open}
                      onClick={() => setCollapsed((c) => { const n = new Set(c); if (n.has(g.cycle)) n.delete(g.cycle); else n.add(g.cycle); return n; })}
                      className="flex w-full items-center gap-2 rounded-t-xl bg-slate-50 px-4 py-3 text-left font-semibold text-brand"
                    >
                      <ChevronDown aria-hidden className={cn('size-4 transition-transform', !open && '-rotate-90')} />
                      {g.label} <span className="font-normal text-slate-500">({classCountLabel(g.indexes.length)})</span>
                    </button>
                    {open && (
                      <div className="divide-y divide-slate-100">
                        {g.indexes.map((i) => (
                          <FeeRow key={drafts[i].classroomId} draft={drafts[i]} onChange={(u) => change(i, u)} />
                        ))}
                      </div>
                    )}
                  </section>
                );
              })}
              <div className="flex justify-end">
                <Button loading={saving} onClick={save}>
                  Enregistrer les frais
                </Button>
              </div>
            </>
          )}
        </CardContent>
      </Card>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Envoyer les rappels d'echeance ?"
        description="Les parents dont une tranche arrive a echeance (sous 3 jours), echoit aujourd'hui ou est en retard et non soldee recevront une notification (in-app, push et email). Les rappels deja envoyes pour la meme echeance ne sont pas renvoyes. Cet envoi est aussi effectue automatiquement chaque jour."
        confirmLabel="Envoyer maintenant"
        onConfirm={async () => {
          setSending(true);
          try {
            const answer = await sendPaymentReminders(schoolId, yearId);
            toast.success(answer?.message || 'Rappels envoyés');
          } catch (error) {
            toastError(error, "Échec de l'envoi des rappels");
          } finally {
            setSending(false);
          }
        }}
      />
    </div>
  );
}

function AmountInput({ id, label, value, onChange, placeholder = '0' }: { id: string; label: string; value: string; onChange: (v: string) => void; placeholder?: string }) {
  const invalid = !isValidAmountText(value);
  return (
    <div className="space-y-1">
      <Label htmlFor={id} className="text-xs">
        {label}
      </Label>
      <MoneyInput id={id} step={1} placeholder={placeholder} value={value} aria-invalid={invalid} className={cn(invalid && 'border-red-500')} onValueChange={onChange} />
    </div>
  );
}

function FeeRow({ draft, onChange }: { draft: FeeDraft; onChange: (update: (d: FeeDraft) => FeeDraft) => void }) {
  const key = draft.classroomId;
  const n = draft.installments.length;
  const tuition = readInt(draft.tuitionFee);
  const total = installmentTotal(draft);
  const mismatch = n > 0 && total !== tuition;
  return (
    <div className="space-y-3 px-4 py-4" data-testid={`fee-row-${draft.classroomFullName}`}>
      <div className="grid items-end gap-3 md:grid-cols-[1fr_1fr_1fr_1fr]">
        <p className="self-center font-semibold text-slate-900">{draft.classroomFullName}</p>
        <AmountInput id={`fee-reg-${key}`} label="Frais d'inscription (FCFA)" value={draft.registrationFee} onChange={(v) => onChange((d) => ({ ...d, registrationFee: v }))} />
        <AmountInput id={`fee-tuition-${key}`} label="Frais de scolarite (FCFA)" value={draft.tuitionFee} onChange={(v) => onChange((d) => ({ ...d, tuitionFee: v }))} />
        <div className="space-y-1">
          <Label htmlFor={`fee-count-${key}`} className="text-xs">
            Tranches
          </Label>
          <Select value={String(n)} onValueChange={(v) => onChange((d) => withInstallmentCount(d, Number(v)))}>
            <SelectTrigger id={`fee-count-${key}`}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {COUNT_OPTIONS.map((label, value) => (
                <SelectItem key={value} value={String(value)}>
                  {label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      </div>
      {n > 0 && (
        <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
          {draft.installments.map((inst, i) => (
            <div key={i} className="space-y-2 rounded-lg border border-brand-100 bg-brand-50/40 p-3">
              <p className="text-sm font-semibold text-brand">Tranche {i + 1}</p>
              <AmountInput
                id={`fee-inst-${key}-${i}`}
                label="Montant (FCFA)"
                placeholder="Montant"
                value={inst.amount}
                onChange={(v) => onChange((d) => ({ ...d, installments: d.installments.map((x, j) => (j === i ? { ...x, amount: v } : x)) }))}
              />
              <div className="space-y-1">
                <Label htmlFor={`fee-due-${key}-${i}`} className="text-xs">
                  Échéance
                </Label>
                <DateInput
                  id={`fee-due-${key}-${i}`}
                  value={inst.dueDate}
                  onValueChange={(typed) => onChange((d) => ({ ...d, installments: d.installments.map((x, j) => (j === i ? { ...x, dueDate: typed } : x)) }))}
                />
              </div>
            </div>
          ))}
        </div>
      )}
      {tuition > 0 && (
        <p className={cn('text-sm', mismatch ? 'font-medium text-red-600' : 'text-slate-600')} data-testid="installment-total">
          Total tranches : {formatNumber(total)} FCFA{mismatch ? ` (attendu : ${formatNumber(tuition)} FCFA)` : ''}
        </p>
      )}
      {n > 0 && (
        <div className="flex flex-wrap items-center gap-3">
          <Switch
            id={`fee-first-${key}`}
            checked={draft.firstInstallmentMandatory}
            onCheckedChange={(on) => onChange((d) => ({ ...d, firstInstallmentMandatory: on }))}
          />
          <label htmlFor={`fee-first-${key}`} className="text-sm text-slate-700">
            Tranche 1 obligatoire a l'inscription
          </label>
          {draft.firstInstallmentMandatory && (
            <Select value={draft.firstInstallmentFor} onValueChange={(v) => onChange((d) => ({ ...d, firstInstallmentFor: v as 'all' | 'new_only' }))}>
              <SelectTrigger aria-label="Eleves concernes" className="w-56">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="all">Pour tous les eleves</SelectItem>
                <SelectItem value="new_only">Nouveaux eleves uniquement</SelectItem>
              </SelectContent>
            </Select>
          )}
        </div>
      )}
    </div>
  );
}
