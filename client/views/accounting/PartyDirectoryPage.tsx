import { useQuery } from '@tanstack/react-query';
import { Pencil, Plus, Power, RotateCcw, Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useSelectedSchool } from '@/core/context';
import { Field } from '@/shared/form';
import { ConfirmDialog, DataTable, FormDialog, errorText, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Switch } from '@/shared/ui';
import { partiesQuery, useCreateParty, useDeactivateParty, useUpdateParty } from './directory.queries';
import type { Party, PartyInput, PartyKind, PersonType } from './directory.types';
import { AccountingListLayout } from './shared';

/** What differs between the clients and the suppliers directories. */
export interface PartyDirectoryConfig {
  kind: PartyKind;
  word: string;
  title: string;
  subtitle: string;
}

export const clientsDirectory: PartyDirectoryConfig = { kind: 'clients', word: 'client', title: 'Clients', subtitle: 'Répertoire des clients de l\'école' };
export const suppliersDirectory: PartyDirectoryConfig = { kind: 'suppliers', word: 'fournisseur', title: 'Fournisseurs', subtitle: 'Répertoire des fournisseurs de l\'école' };

/** The client-side search: the text, trimmed and lower-cased, within the name, phone, e-mail or IFU. */
export function matchesParty(party: Party, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return [party.name, party.phone, party.email, party.taxId].some((v) => (v ?? '').toLowerCase().includes(needle));
}

interface FormState {
  personType: PersonType;
  name: string;
  phone: string;
  email: string;
  address: string;
  taxId: string;
}
const emptyForm: FormState = { personType: 'physical', name: '', phone: '', email: '', address: '', taxId: '' };
const formOf = (p: Party): FormState => ({ personType: p.personType, name: p.name, phone: p.phone ?? '', email: p.email ?? '', address: p.address ?? '', taxId: p.taxId ?? '' });
const orNull = (v: string) => (v.trim() ? v.trim() : null);

function PartyForm({ config, schoolId, editing, open, onOpenChange }: { config: PartyDirectoryConfig; schoolId: string; editing: Party | null; open: boolean; onOpenChange: (open: boolean) => void }) {
  const [form, setForm] = useState<FormState>(editing ? formOf(editing) : emptyForm);
  const [openedOn, setOpenedOn] = useState<Party | null | undefined>(undefined);
  if (open && openedOn !== editing) {
    setOpenedOn(editing);
    setForm(editing ? formOf(editing) : emptyForm);
  }
  const create = useCreateParty(config.kind, schoolId);
  const update = useUpdateParty(config.kind, schoolId);
  const set = (patch: Partial<FormState>) => setForm((f) => ({ ...f, ...patch }));

  const submit = async () => {
    if (!form.name.trim()) throw new Error(`Le nom du ${config.word} est requis`);
    const body: PartyInput = { name: form.name.trim(), personType: form.personType, phone: orNull(form.phone), email: orNull(form.email), address: orNull(form.address), taxId: orNull(form.taxId) };
    const answer = editing ? await update.mutateAsync({ partyId: editing.id, body }) : await create.mutateAsync(body);
    if (answer?.message) toast.success(answer.message);
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => setOpenedOn(undefined)}
      title={editing ? `Modifier le ${config.word}` : `Nouveau ${config.word}`}
      submitLabel={editing ? 'Enregistrer' : 'Ajouter'}
      errorFallback="Une erreur est survenue"
      onSubmit={submit}
    >
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="party-type" label="Type">
          <Select value={form.personType} onValueChange={(v) => set({ personType: v as PersonType })}>
            <SelectTrigger id="party-type">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="physical">Personne physique</SelectItem>
              <SelectItem value="legal">Personne morale</SelectItem>
            </SelectContent>
          </Select>
        </Field>
        <Field id="party-name" label="Nom" required>
          <Input id="party-name" value={form.name} onChange={(e) => set({ name: e.target.value })} />
        </Field>
        <Field id="party-phone" label="Téléphone">
          <Input id="party-phone" value={form.phone} onChange={(e) => set({ phone: e.target.value })} />
        </Field>
        <Field id="party-email" label="E-mail">
          <Input id="party-email" type="email" value={form.email} onChange={(e) => set({ email: e.target.value })} />
        </Field>
        <Field id="party-address" label="Adresse">
          <Input id="party-address" value={form.address} onChange={(e) => set({ address: e.target.value })} />
        </Field>
        <Field id="party-tax" label="IFU (identifiant fiscal)">
          <Input id="party-tax" value={form.taxId} onChange={(e) => set({ taxId: e.target.value })} />
        </Field>
      </div>
    </FormDialog>
  );
}

function Directory({ config, schoolId, formOpen, setFormOpen, editing, setEditing }: { config: PartyDirectoryConfig; schoolId: string; formOpen: boolean; setFormOpen: (open: boolean) => void; editing: Party | null; setEditing: (p: Party | null) => void }) {
  const [includeInactive, setIncludeInactive] = useState(false);
  const [search, setSearch] = useState('');
  const [deactivating, setDeactivating] = useState<Party | null>(null);
  const query = useQuery(partiesQuery(config.kind, schoolId, includeInactive));
  const update = useUpdateParty(config.kind, schoolId);
  const deactivate = useDeactivateParty(config.kind, schoolId);
  const rows = useMemo(() => (query.data?.items ?? []).filter((p) => matchesParty(p, search)), [query.data, search]);

  const reactivate = async (party: Party) => {
    try {
      const answer = await update.mutateAsync({ partyId: party.id, body: { name: party.name, isActive: true } });
      if (answer?.message) toast.success(answer.message);
    } catch (failure) {
      toast.error(errorText(failure, 'Opération impossible'));
    }
  };

  const columns: Column<Party>[] = [
    { key: 'name', header: 'Nom', cell: (p) => <span className="font-medium text-slate-900">{p.name}</span> },
    { key: 'type', header: 'Type', cell: (p) => p.personTypeLabel },
    {
      key: 'contact',
      header: 'Contact',
      cell: (p) =>
        p.phone || p.email ? (
          <div className="text-sm">
            {p.phone && <div>{p.phone}</div>}
            {p.email && <div className="text-slate-500">{p.email}</div>}
          </div>
        ) : (
          '-'
        ),
    },
    { key: 'ifu', header: 'IFU', cell: (p) => p.taxId || '-' },
    { key: 'status', header: 'Statut', cell: (p) => (p.isActive ? <Badge variant="success">Actif</Badge> : <Badge variant="muted">Inactif</Badge>) },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (p) => (
        <div className="flex justify-end gap-2">
          <Button
            variant="outline"
            size="sm"
            onClick={() => {
              setEditing(p);
              setFormOpen(true);
            }}
          >
            <Pencil aria-hidden />
            Modifier
          </Button>
          {p.isActive ? (
            <Button variant="outline" size="sm" onClick={() => setDeactivating(p)}>
              <Power aria-hidden />
              Désactiver
            </Button>
          ) : (
            <Button variant="outline" size="sm" disabled={update.isPending} onClick={() => void reactivate(p)}>
              <RotateCcw aria-hidden />
              Réactiver
            </Button>
          )}
        </div>
      ),
    },
  ];

  return (
    <>
      <Card>
        <CardHeader className="flex flex-row flex-wrap items-center justify-between gap-3">
          <CardTitle>Répertoire ({rows.length})</CardTitle>
          <div className="flex flex-wrap items-center gap-4">
            <label className="flex items-center gap-2 text-sm text-slate-700">
              <Switch checked={includeInactive} onCheckedChange={setIncludeInactive} aria-label="Afficher les inactifs" />
              Afficher les inactifs
            </label>
            <div className="relative min-w-72">
              <Search aria-hidden className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-slate-400" />
              <Input type="search" aria-label="Rechercher (nom, tél, IFU…)" placeholder="Rechercher (nom, tél, IFU…)" value={search} onChange={(e) => setSearch(e.target.value)} className="pl-9" />
            </div>
          </div>
        </CardHeader>
        <CardContent>
          <DataTable columns={columns} rows={query.isLoading ? undefined : rows} rowKey={(p) => p.id} loading={query.isLoading} placeholderRows={4} error={query.isError ? errorText(query.error, 'Chargement impossible') : undefined} emptyTitle={`Aucun ${config.word} enregistré.`} />
        </CardContent>
      </Card>
      <PartyForm config={config} schoolId={schoolId} editing={editing} open={formOpen} onOpenChange={setFormOpen} />
      <ConfirmDialog
        open={!!deactivating}
        onOpenChange={(open) => !open && setDeactivating(null)}
        title={`Désactiver ce ${config.word} ?`}
        description={`${deactivating?.name ?? ''} disparaîtra des sélecteurs mais restera rattaché aux opérations passées. Réversible.`}
        confirmLabel="Désactiver"
        destructive
        onConfirm={async () => {
          if (!deactivating) return;
          try {
            const answer = await deactivate.mutateAsync(deactivating.id);
            if (answer?.message) toast.success(answer.message);
          } catch (failure) {
            toast.error(errorText(failure, 'Opération impossible'));
            throw failure;
          }
        }}
      />
    </>
  );
}

/** The school's clients or suppliers: search, inactive ones on demand, create, edit, deactivate and reactivate. */
export function PartyDirectoryPage({ config }: { config: PartyDirectoryConfig }) {
  const school = useSelectedSchool();
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<Party | null>(null);
  return (
    <AccountingListLayout
      school={school}
      title={config.title}
      subtitle={config.subtitle}
      action={(schoolId) => (
        <Button
          disabled={!schoolId}
          onClick={() => {
            setEditing(null);
            setFormOpen(true);
          }}
        >
          <Plus aria-hidden />
          Nouveau {config.word}
        </Button>
      )}
    >
      {(schoolId) => <Directory key={`${config.kind}-${schoolId}`} config={config} schoolId={schoolId} formOpen={formOpen} setFormOpen={setFormOpen} editing={editing} setEditing={setEditing} />}
    </AccountingListLayout>
  );
}
