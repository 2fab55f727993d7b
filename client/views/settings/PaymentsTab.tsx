import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Building, ChevronDown, Landmark, Plus, Trash2, TriangleAlert } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, cn, Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input, Label, Skeletons, Switch } from '@/shared/ui';
import { ConfirmDialog } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { bankAccountsQuery, paymentProvidersQuery, useCreateBankAccount, useDeleteBankAccount, useSavePaymentProvider } from './settings.queries';
import { bankAccountBody, switchSavesAtOnce, toggleExpanded, visibleProviders } from './providerRules';
import type { PaymentProvider } from './settings.types';
import type { SettingsTabProps } from './settings.types';

export function PaymentsTab({ schoolId }: SettingsTabProps) {
  return (
    <div className="space-y-6">
      <ProvidersCard schoolId={schoolId} />
      <BankAccountsCard schoolId={schoolId} />
    </div>
  );
}

function ProvidersCard({ schoolId }: { schoolId: string }) {
  const query = useQuery(paymentProvidersQuery(schoolId));
  const [expanded, setExpanded] = useState<string | null>(null);
  const providers = visibleProviders(query.data?.providers);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Aggrégateurs de paiement</CardTitle>
        <CardDescription>Activez et configurez les moyens de paiement disponibles pour les parents.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {query.isLoading
          ? <Skeletons count={3} className="h-16 rounded-xl bg-slate-100" />
          : providers.map((p) => (
              <ProviderCard key={p.provider} schoolId={schoolId} provider={p} expanded={expanded === p.provider} onToggle={() => setExpanded((c) => toggleExpanded(c, p.provider))} />
            ))}
      </CardContent>
    </Card>
  );
}

function ProviderCard({ schoolId, provider, expanded, onToggle }: { schoolId: string; provider: PaymentProvider; expanded: boolean; onToggle: () => void }) {
  const saveProvider = useSavePaymentProvider(schoolId);
  // Local copies, taken once while the view is open.
  const [enabled, setEnabled] = useState(provider.enabled);
  const [sandbox, setSandbox] = useState(provider.sandbox);
  const [config, setConfig] = useState<Record<string, string>>(() => ({ ...(provider.config ?? {}) }));
  const [saving, setSaving] = useState(false);
  const fields = Object.entries(provider.configFields ?? {});

  const flip = async (on: boolean) => {
    setEnabled(on);
    if (!switchSavesAtOnce(provider)) return;
    try {
      await saveProvider.mutateAsync({ provider: provider.provider, enabled: on, config, sandbox });
    } catch (error) {
      // A refused change does not stay shown as done.
      setEnabled(!on);
      toastError(error, 'Erreur lors de la sauvegarde');
    }
  };

  const save = async () => {
    setSaving(true);
    try {
      await saveProvider.mutateAsync({ provider: provider.provider, enabled, config, sandbox });
      toast.success(`${provider.label} mis a jour`);
    } catch (error) {
      toastError(error, 'Erreur lors de la sauvegarde');
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className={cn('rounded-xl border transition-colors', expanded ? 'border-brand-600/40 bg-brand-50/30' : 'border-slate-200')}>
      <div className="flex items-center gap-3 px-4 py-3">
        <button type="button" className="flex min-w-0 flex-1 items-center gap-3 text-left" onClick={fields.length ? onToggle : undefined} aria-expanded={fields.length ? expanded : undefined}>
          <span className="flex size-10 shrink-0 items-center justify-center rounded-lg bg-brand-orange-50 text-brand-orange-600">
            <Building aria-hidden className="size-5" />
          </span>
          <span className="min-w-0">
            <span className="block font-semibold text-slate-900">{provider.label}</span>
            <span className="block truncate text-sm text-slate-500">{provider.description}</span>
          </span>
        </button>
        <Switch aria-label={`Activer ${provider.label}`} checked={enabled} onCheckedChange={(on) => void flip(on)} />
        {fields.length > 0 && (
          <Button size="icon-sm" variant="ghost" aria-label={expanded ? 'Replier' : 'Déplier'} onClick={onToggle}>
            <ChevronDown aria-hidden className={cn('size-4 transition-transform', expanded && 'rotate-180')} />
          </Button>
        )}
      </div>
      {expanded && fields.length > 0 && (
        <div className="space-y-4 border-t border-slate-200 px-4 py-4">
          <div className="flex items-center gap-3">
            <Switch id={`sandbox-${provider.provider}`} checked={sandbox} onCheckedChange={setSandbox} />
            <label htmlFor={`sandbox-${provider.provider}`} className="text-sm font-medium text-slate-800">
              Mode test (sandbox)
            </label>
          </div>
          {sandbox && (
            <p className="flex items-center gap-2 rounded-lg bg-amber-50 px-3 py-2 text-sm text-amber-800">
              <TriangleAlert aria-hidden className="size-4" />
              Mode test active — aucun paiement reel ne sera effectue.
            </p>
          )}
          <div className="grid gap-4 sm:grid-cols-2">
            {fields.map(([key, field]) => (
              <div key={key} className="space-y-1.5">
                <Label htmlFor={`cfg-${provider.provider}-${key}`}>
                  {field.label}
                  {field.required && <span className="ml-0.5 text-red-600">*</span>}
                </Label>
                <Input
                  id={`cfg-${provider.provider}-${key}`}
                  type={field.type === 'password' ? 'password' : 'text'}
                  autoComplete="off"
                  placeholder={field.placeholder}
                  value={config[key] ?? ''}
                  onChange={(e) => setConfig((c) => ({ ...c, [key]: e.target.value }))}
                />
              </div>
            ))}
          </div>
          <div className="flex justify-end">
            <Button loading={saving} onClick={save}>
              Enregistrer
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}

const emptyAccount = { bankName: '', accountName: '', accountNumber: '', iban: '', bic: '' };

function BankAccountsCard({ schoolId }: { schoolId: string }) {
  const query = useQuery(bankAccountsQuery(schoolId));
  const createAccount = useCreateBankAccount(schoolId);
  const deleteAccount = useDeleteBankAccount(schoolId);
  const [adding, setAdding] = useState(false);
  const [form, setForm] = useState(emptyAccount);
  const [busy, setBusy] = useState(false);
  const [deleting, setDeleting] = useState<string | null>(null);

  const add = async () => {
    const body = bankAccountBody(form);
    if (!body) {
      toast.error('Veuillez remplir les champs obligatoires');
      return;
    }
    setBusy(true);
    try {
      await createAccount.mutateAsync(body);
      toast.success('Compte bancaire ajoute');
      setForm(emptyAccount);
      setAdding(false);
    } catch (error) {
      toastError(error, "Erreur lors de l'ajout");
    } finally {
      setBusy(false);
    }
  };

  const field = (key: keyof typeof emptyAccount, label: string, placeholder: string, required: boolean) => (
    <div className="space-y-1.5">
      <Label htmlFor={`bank-${key}`}>
        {label} {required ? <span className="text-red-600">*</span> : <span className="font-normal text-slate-400">(facultatif)</span>}
      </Label>
      <Input id={`bank-${key}`} placeholder={placeholder} value={form[key]} onChange={(e) => setForm((f) => ({ ...f, [key]: e.target.value }))} />
    </div>
  );

  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div>
          <CardTitle>Coordonnees bancaires</CardTitle>
          <CardDescription>Renseignez les comptes bancaires de l'ecole pour les paiements par virement.</CardDescription>
        </div>
        <Button variant="secondary" onClick={() => setAdding(true)}>
          <Plus aria-hidden className="size-4" />
          Ajouter un compte bancaire
        </Button>
      </CardHeader>
      <CardContent className="space-y-3">
        {query.isLoading ? (
          <Skeletons count={2} className="h-20 rounded-xl bg-slate-100" />
        ) : (query.data ?? []).length === 0 ? (
          <div className="py-8 text-center">
            <Landmark aria-hidden className="mx-auto mb-2 size-9 text-slate-300" />
            <p className="font-medium text-slate-700">Aucun compte bancaire renseigne</p>
            <p className="text-sm text-slate-500">Ajoutez les coordonnees bancaires pour les virements</p>
          </div>
        ) : (
          (query.data ?? []).map((a) => (
            <div key={a.id} className="flex items-start justify-between gap-4 rounded-xl border border-slate-200 p-4">
              <div className="space-y-0.5 text-sm">
                <p className="font-semibold text-slate-900">{a.bankName}</p>
                <p className="text-slate-600">Titulaire : {a.accountName}</p>
                <p className="text-slate-600">
                  N de compte : <span className="font-mono">{a.accountNumber}</span>
                </p>
                {a.iban && <p className="text-slate-600">IBAN : {a.iban}</p>}
                {a.bic && <p className="text-slate-600">BIC/SWIFT : {a.bic}</p>}
              </div>
              <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${a.bankName}`} className="text-red-600 hover:bg-red-50" onClick={() => setDeleting(a.id)}>
                <Trash2 aria-hidden className="size-4" />
              </Button>
            </div>
          ))
        )}
      </CardContent>
      <Dialog open={adding} onOpenChange={setAdding} busy={busy}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Ajouter un compte bancaire</DialogTitle>
          </DialogHeader>
          <DialogBody className="space-y-4">
            {field('bankName', 'Nom de la banque', 'Ex: BOAD, BOA, Ecobank...', true)}
            {field('accountName', 'Titulaire du compte', 'Nom du titulaire', true)}
            {field('accountNumber', 'Numero de compte', 'Numero de compte bancaire', true)}
            <div className="grid gap-4 sm:grid-cols-2">
              {field('iban', 'IBAN', '', false)}
              {field('bic', 'BIC/SWIFT', '', false)}
            </div>
          </DialogBody>
          <DialogFooter>
            <Button variant="outline" disabled={busy} onClick={() => setAdding(false)}>
              Annuler
            </Button>
            <Button loading={busy} onClick={add}>
              Ajouter
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Supprimer ce compte bancaire ?"
        description=""
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            await deleteAccount.mutateAsync(deleting!);
            toast.success('Compte bancaire supprime');
          } catch (error) {
            toastError(error, 'Erreur lors de la suppression');
            throw error;
          }
        }}
      />
    </Card>
  );
}
