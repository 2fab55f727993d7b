import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { FilePlus2, Pencil, Trash2 } from 'lucide-react';
import { PublicLinkCard, publicLinkUrl } from '@/shared/PublicLinkCard';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, Skeletons, Textarea, Switch, SwitchRow } from '@/shared/ui';
import { ConfirmDialog, DataTable, FormDialog, type Column } from '@/shared/list';
import { Field, checkedSubmit, useZodForm } from '@/shared/form';
import { toast, toastError } from '@/shared/toast';
import { registrationSettingsQuery, requiredDocumentsQuery, useRequiredDocumentWrite, useSaveRegistrationSettings } from './settings.queries';
import type { RegistrationSettingsBody } from './settings.service';
import type { RegistrationSettings, RequiredDocument } from './settings.types';
import type { SettingsTabProps } from './settings.types';

const FAILED = "Une erreur s'est produite";

/** The form's values from a settings record (or everything off and empty). */
export function settingsForm(settings: RegistrationSettings | null | undefined): RegistrationSettingsBody {
  return {
    onlineRegistrationEnabled: settings?.onlineRegistrationEnabled ?? false,
    preRegistrationRequired: settings?.preRegistrationRequired ?? false,
    accountingEnabled: settings?.accountingEnabled ?? false,
    registrationStartAt: settings?.registrationStartAt ? settings.registrationStartAt.slice(0, 16) : '',
    registrationEndAt: settings?.registrationEndAt ? settings.registrationEndAt.slice(0, 16) : '',
  };
}

export function RegistrationSettingsTab({ schoolId, yearId }: SettingsTabProps) {
  return (
    <div className="space-y-6">
      <PublicLinkCard
        title="Lien d'inscription en ligne"
        description="Partagez ce lien avec les parents pour leur permettre d'inscrire leurs enfants en ligne."
        url={publicLinkUrl('inscription', schoolId)}
      />
      <SettingsCard schoolId={schoolId} yearId={yearId} />
      <DocumentsCard schoolId={schoolId} yearId={yearId} />
    </div>
  );
}

function SettingsCard({ schoolId, yearId }: { schoolId: string; yearId: string }) {
  const saveSettings = useSaveRegistrationSettings(schoolId, yearId);
  const query = useQuery(registrationSettingsQuery(schoolId, yearId));
  const [form, setForm] = useState<RegistrationSettingsBody>(settingsForm(null));
  const [saving, setSaving] = useState(false);
  const exists = Boolean(query.data?.exists && query.data.settings);
  useEffect(() => {
    if (query.data) setForm(settingsForm(query.data.exists ? query.data.settings : null));
  }, [query.data]);

  const save = async () => {
    setSaving(true);
    const body = { ...form, registrationStartAt: form.registrationStartAt || null, registrationEndAt: form.registrationEndAt || null };
    try {
      if (exists && query.data?.settings) {
        await saveSettings.mutateAsync({ id: query.data.settings.id, body });
        toast.success('Parametres mis a jour avec succes');
      } else {
        await saveSettings.mutateAsync({ body });
        toast.success('Parametres crees avec succes');
      }
    } catch (error) {
      toastError(error, FAILED);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Configuration des inscriptions</CardTitle>
        <CardDescription>Definissez les parametres d'inscription pour l'annee academique selectionnee.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-6">
        {query.isLoading ? (
          <div className="space-y-3" aria-busy>
            {<Skeletons count={3} className="h-12 rounded-lg bg-slate-100" />}
          </div>
        ) : (
          <form
            className="space-y-6"
            onSubmit={(e) => {
              e.preventDefault();
              void save();
            }}
          >
            <section className="space-y-3">
              <h3 className="text-sm font-semibold text-brand">Inscription en ligne</h3>
              <SwitchRow
                id="online-registration"
                label="Activer l'inscription en ligne"
                hint="Permet aux etudiants de s'inscrire via la plateforme"
                checked={form.onlineRegistrationEnabled}
                onCheckedChange={(on) => setForm((f) => ({ ...f, onlineRegistrationEnabled: on, preRegistrationRequired: on ? f.preRegistrationRequired : false }))}
              />
              <SwitchRow
                id="pre-registration"
                label="Preinscription obligatoire"
                hint="Les etudiants doivent soumettre un dossier avant d'etre inscrits"
                checked={form.preRegistrationRequired}
                disabled={!form.onlineRegistrationEnabled}
                onCheckedChange={(on) => setForm((f) => ({ ...f, preRegistrationRequired: on }))}
              />
            </section>
            {form.onlineRegistrationEnabled && (
              <section className="space-y-3">
                <h3 className="text-sm font-semibold text-brand">Periode d'inscription</h3>
                <div className="grid gap-4 sm:grid-cols-2">
                  <div className="space-y-1.5">
                    <Label htmlFor="registration-start">Date de debut</Label>
                    <Input id="registration-start" type="datetime-local" value={form.registrationStartAt ?? ''} onChange={(e) => setForm((f) => ({ ...f, registrationStartAt: e.target.value }))} />
                  </div>
                  <div className="space-y-1.5">
                    <Label htmlFor="registration-end">Date de fin</Label>
                    <Input id="registration-end" type="datetime-local" value={form.registrationEndAt ?? ''} onChange={(e) => setForm((f) => ({ ...f, registrationEndAt: e.target.value }))} />
                  </div>
                </div>
              </section>
            )}
            <section className="space-y-3">
              <h3 className="text-sm font-semibold text-brand">Comptabilite</h3>
              <SwitchRow
                id="accounting"
                label="Activer le suivi comptable"
                hint="Permet de suivre les paiements des etudiants sur la plateforme"
                checked={form.accountingEnabled}
                onCheckedChange={(on) => setForm((f) => ({ ...f, accountingEnabled: on }))}
              />
            </section>
            <div className="flex justify-end">
              <Button type="submit" loading={saving}>
                {exists ? 'Mettre a jour' : 'Enregistrer'}
              </Button>
            </div>
          </form>
        )}
      </CardContent>
    </Card>
  );
}

function DocumentsCard({ schoolId, yearId }: { schoolId: string; yearId: string }) {
  const query = useQuery(requiredDocumentsQuery(schoolId, yearId));
  const [editing, setEditing] = useState<RequiredDocument | 'new' | null>(null);
  const [deleting, setDeleting] = useState<RequiredDocument | null>(null);
  const write = useRequiredDocumentWrite(schoolId, yearId);

  const columns: Column<RequiredDocument>[] = [
    { key: 'n', header: '#', cell: (_, i) => i + 1 },
    { key: 'name', header: 'Nom du document', cell: (d) => <span className="font-medium text-slate-900">{d.name}</span> },
    { key: 'description', header: 'Description', cell: (d) => d.description || '-' },
    { key: 'required', header: 'Obligatoire', cell: (d) => (d.isRequired ? <Badge variant="warning">Obligatoire</Badge> : <Badge variant="muted">Optionnel</Badge>) },
    {
      key: 'actions',
      header: 'Actions',
      align: 'right',
      cell: (d) => (
        <div className="flex justify-end gap-1">
          <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${d.name}`} onClick={() => setEditing(d)}>
            <Pencil aria-hidden className="size-4" />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${d.name}`} className="text-red-600 hover:bg-red-50" onClick={() => setDeleting(d)}>
            <Trash2 aria-hidden className="size-4" />
          </Button>
        </div>
      ),
    },
  ];

  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div>
          <CardTitle>Documents requis pour l'inscription</CardTitle>
          <CardDescription>Documents que les eleves doivent fournir lors de leur inscription.</CardDescription>
        </div>
        <Button variant="secondary" onClick={() => setEditing('new')}>
          <FilePlus2 aria-hidden className="size-4" />
          Ajouter un document
        </Button>
      </CardHeader>
      <CardContent>
        <DataTable
          columns={columns}
          rows={query.data}
          rowKey={(d) => d.id}
          loading={query.isLoading}
          placeholderRows={3}
          emptyTitle="Aucun document requis"
          emptyDescription="Ajoutez les documents que les etudiants devront fournir lors de leur inscription."
        />
      </CardContent>
      <DocumentDialog
        document={editing}
        onClose={() => setEditing(null)}
        onSave={async (body) => {
          if (editing === 'new') {
            await write.mutateAsync({ kind: 'create', body });
            toast.success('Document ajoute avec succes');
          } else if (editing) {
            await write.mutateAsync({ kind: 'update', id: editing.id, body });
            toast.success('Document modifie avec succes');
          }
        }}
      />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Supprimer le document ?"
        description={`Etes-vous sur de vouloir supprimer le document "${deleting?.name ?? ''}" ? Cette action est irreversible.`}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            await write.mutateAsync({ kind: 'delete', id: deleting!.id });
            toast.success('Document supprime avec succes');
          } catch (error) {
            toastError(error, FAILED);
            throw error;
          }
        }}
      />
    </Card>
  );
}

const documentSchema = z.object({ name: z.string().refine((name) => name.trim() !== '', 'Le nom est requis'), description: z.string(), isRequired: z.boolean() });
type DocumentForm = z.infer<typeof documentSchema>;

function documentFormOf(document: RequiredDocument | 'new' | null): DocumentForm {
  return document && document !== 'new'
    ? { name: document.name, description: document.description ?? '', isRequired: document.isRequired }
    : { name: '', description: '', isRequired: true };
}

function DocumentDialog({ document, onClose, onSave }: {
  document: RequiredDocument | 'new' | null;
  onClose: () => void;
  onSave: (body: { name: string; description: string | null; isRequired: boolean }) => Promise<void>;
}) {
  const isNew = document === 'new';
  const form = useZodForm(documentSchema, documentFormOf(null));
  const { reset } = form;
  useEffect(() => {
    if (document) reset(documentFormOf(document));
  }, [document, reset]);
  const nameError = form.formState.errors.name?.message;

  return (
    <FormDialog
      open={document !== null}
      onOpenChange={(o) => !o && onClose()}
      title={isNew ? 'Nouveau document requis' : 'Modifier le document'}
      submitLabel={isNew ? 'Ajouter' : 'Modifier'}
      errorFallback={FAILED}
      onSubmit={checkedSubmit(form, (v) => onSave({ name: v.name.trim(), description: v.description.trim() || null, isRequired: v.isRequired }))}
    >
      <Field id="document-name" label="Nom du document *" error={nameError}>
        <Input id="document-name" placeholder="Ex: Certificat de naissance" aria-invalid={Boolean(nameError)} {...form.register('name')} />
      </Field>
      <Field id="document-description" label="Description" help="Decrivez le document ou precisez les exigences particulieres">
        <Textarea id="document-description" rows={3} placeholder="Informations supplementaires sur le document..." {...form.register('description')} />
      </Field>
      <div className="flex items-center justify-between gap-4 rounded-lg border border-slate-200 px-4 py-3">
        <div>
          <label htmlFor="document-required" className="text-sm font-medium text-slate-900">
            Document obligatoire
          </label>
          <p className="text-xs text-slate-500">Si active, l'etudiant devra obligatoirement fournir ce document</p>
        </div>
        <Controller
          control={form.control}
          name="isRequired"
          render={({ field }) => <Switch id="document-required" checked={field.value} onCheckedChange={field.onChange} />}
        />
      </div>
    </FormDialog>
  );
}
