import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { z } from 'zod';
import { Alert, Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Textarea } from '@/shared/ui';
import { Field, SwitchField, useZodForm } from '@/shared/form';
import { toast } from '@/shared/toast';
import { ConfirmDialog, DataTable, FormDialog, errorText, type Column } from '@/shared/list';
import { teacherRequiredDocumentsQuery, useTeacherRequiredDocumentWrite } from './teacher-settings.queries';
import type { RequiredDocument } from './settings.types';

const documentSchema = z.object({ name: z.string(), description: z.string(), isRequired: z.boolean() });
type DocumentForm = z.infer<typeof documentSchema>;

const emptyForm: DocumentForm = { name: '', description: '', isRequired: true };

export function TeacherRequiredDocumentsCard({ schoolId }: { schoolId: string }) {
  const query = useQuery(teacherRequiredDocumentsQuery(schoolId));
  const write = useTeacherRequiredDocumentWrite(schoolId);
  const [editing, setEditing] = useState<RequiredDocument | 'new' | null>(null);
  const form = useZodForm(documentSchema, emptyForm);
  const [deleting, setDeleting] = useState<RequiredDocument | null>(null);

  const open = (doc: RequiredDocument | 'new') => {
    form.reset(doc === 'new' ? emptyForm : { name: doc.name, description: doc.description ?? '', isRequired: doc.isRequired });
    setEditing(doc);
  };

  const columns: Column<RequiredDocument>[] = [
    { key: 'name', header: 'Nom', cell: (d) => <span className="font-medium text-slate-900">{d.name}</span> },
    { key: 'description', header: 'Description', cell: (d) => d.description || '-' },
    { key: 'required', header: 'Obligatoire', cell: (d) => (d.isRequired ? <Badge variant="info">Obligatoire</Badge> : <Badge variant="muted">Optionnel</Badge>) },
    {
      key: 'actions',
      header: 'Actions',
      align: 'right',
      cell: (d) => (
        <div className="flex justify-end gap-1">
          <Button variant="ghost" size="icon-sm" aria-label="Modifier" title="Modifier" onClick={() => open(d)}>
            <Pencil aria-hidden className="size-4" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label="Supprimer" title="Supprimer" className="text-red-600 hover:bg-red-50" onClick={() => setDeleting(d)}>
            <Trash2 aria-hidden className="size-4" />
          </Button>
        </div>
      ),
    },
  ];

  const isNew = editing === 'new';
  return (
    <Card>
      <CardHeader className="flex-row flex-wrap items-start justify-between gap-3">
        <div className="space-y-1">
          <CardTitle>Documents requis pour les enseignants</CardTitle>
          <CardDescription>Documents que les candidats enseignants doivent fournir.</CardDescription>
        </div>
        <Button variant="outline" onClick={() => open('new')}>
          <Plus aria-hidden className="size-4" />
          Ajouter un document
        </Button>
      </CardHeader>
      <CardContent>
        {query.isError ? (
          <Alert variant="error" title="Erreur">
            Une erreur s'est produite lors du chargement des documents.
          </Alert>
        ) : (
          <DataTable
            columns={columns}
            rows={query.data?.items}
            rowKey={(d) => d.id}
            loading={query.isLoading}
            placeholderRows={2}
            emptyTitle="Aucun document requis configure."
          />
        )}
      </CardContent>
      <FormDialog
        open={editing !== null}
        onOpenChange={(o) => !o && setEditing(null)}
        onClosed={() => form.reset(emptyForm)}
        title={isNew ? 'Ajouter un document requis' : 'Modifier le document'}
        description={isNew ? 'Definissez un nouveau document que les candidats enseignants devront fournir.' : 'Modifiez les informations du document requis.'}
        submitLabel={isNew ? 'Ajouter' : 'Enregistrer'}
        errorFallback="Une erreur s'est produite"
        onSubmit={async () => {
          const values = form.getValues();
          if (!values.name.trim()) {
            toast.error('Le nom du document est requis');
            return false;
          }
          const body = { name: values.name, description: values.description === '' ? null : values.description, isRequired: values.isRequired };
          try {
            if (editing === 'new') await write.mutateAsync({ kind: 'create', body: { yearId: query.data?.year?.id, ...body } });
            else if (editing) await write.mutateAsync({ kind: 'update', id: editing.id, body });
          } catch (failure) {
            toast.error(errorText(failure, "Une erreur s'est produite"));
            return false;
          }
          toast.success(isNew ? 'Document ajoute avec succes' : 'Document mis a jour avec succes');
        }}
      >
        <Field id="teacher-doc-name" label="Nom du document" required>
          <Input id="teacher-doc-name" placeholder="Ex: CV, Diplome, Certificat de travail..." {...form.register('name')} />
        </Field>
        <Field id="teacher-doc-description" label="Description (optionnel)">
          <Textarea id="teacher-doc-description" rows={3} placeholder="Precisions sur le document attendu..." {...form.register('description')} />
        </Field>
        <SwitchField
          control={form.control}
          name="isRequired"
          id="teacher-doc-required"
          label="Document obligatoire"
          hint="Si active, le candidat devra fournir ce document"
        />
      </FormDialog>
      <ConfirmDialog
        open={!!deleting}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Confirmer la suppression"
        description={`Etes-vous sur de vouloir supprimer le document "${deleting?.name ?? ''}" ? Cette action est irreversible.`}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            await write.mutateAsync({ kind: 'delete', id: deleting!.id });
            toast.success('Document supprime avec succes');
          } catch (failure) {
            toast.error(errorText(failure, "Une erreur s'est produite"));
            throw failure;
          }
        }}
      />
    </Card>
  );
}
