import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { FilePlus2, Pencil, Trash2 } from 'lucide-react';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/shared/ui';
import { ConfirmDialog, DataTable, type Column } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { requiredDocumentsQuery, useRequiredDocumentWrite } from '../settings.queries';
import type { RequiredDocument } from '../settings.types';
import { FAILED, RequiredDocumentDialog } from './RequiredDocumentDialog';

export function RequiredDocumentsCard({ schoolId, yearId }: { schoolId: string; yearId: string }) {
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
      <RequiredDocumentDialog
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

