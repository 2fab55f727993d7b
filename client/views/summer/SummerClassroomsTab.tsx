import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Check, Pencil, Plus, Trash2, X } from 'lucide-react';
import { schoolClassroomsQuery } from '@/views/pedagogy';
import { PublicLinkCard, publicLinkUrl } from '@/shared/PublicLinkCard';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { ConfirmDialog, DataTable, type Column } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { summerClassroomsQuery, useAddSummerClassroom, useRemoveSummerClassroom, useUpdateSummerClassroom } from './summer.queries';
import { amountOrNull, feeText } from './summerRules';
import type { SummerCourseClassroom, SummerCoursePeriod } from './summer.types';

const emptyRow = { classroomId: '', fee: '', registrationFee: '' };

/** The public registration link, the classes that take part with their fees. */
export function SummerClassroomsTab({ schoolId, period }: { schoolId: string; period: SummerCoursePeriod }) {
  const classrooms = useQuery(schoolClassroomsQuery(schoolId));
  const entries = useQuery(summerClassroomsQuery(period.id));
  const [row, setRow] = useState(emptyRow);
  const [editing, setEditing] = useState<{ id: string; fee: string; registrationFee: string } | null>(null);
  const [removing, setRemoving] = useState<SummerCourseClassroom | null>(null);
  const add = useAddSummerClassroom(period.id, {
    onSuccess: (answer) => {
      if (answer?.message) toast.success(answer.message);
      setRow(emptyRow);
    },
    onError: (error) => toastError(error),
  });
  const update = useUpdateSummerClassroom(period.id, {
    onSuccess: () => {
      toast.success('Frais mis a jour');
      setEditing(null);
    },
    onError: (error) => toastError(error),
  });
  const remove = useRemoveSummerClassroom(period.id);
  const taken = new Set((entries.data ?? []).map((e) => e.classroom.id));
  const available = (classrooms.data ?? []).filter((c) => !taken.has(c.id));
  const saveEdit = () => editing && update.mutate({ id: editing.id, fee: amountOrNull(editing.fee), registrationFee: amountOrNull(editing.registrationFee) });
  const keys = (event: React.KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      saveEdit();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      setEditing(null);
    }
  };

  const columns: Column<SummerCourseClassroom>[] = [
    { key: 'classroom', header: 'Classe', cell: (e) => <span className="font-medium">{e.classroom.fullName}</span> },
    {
      key: 'fee',
      header: 'Frais cours (FCFA)',
      cell: (e) =>
        editing?.id === e.id ? (
          <Input autoFocus type="number" min={0} aria-label="Frais cours" placeholder="Frais cours" value={editing.fee} onKeyDown={keys} onChange={(ev) => setEditing({ ...editing, fee: ev.target.value })} />
        ) : (
          feeText(e.fee, 'Non defini')
        ),
    },
    {
      key: 'registrationFee',
      header: 'Frais inscription (FCFA)',
      cell: (e) =>
        editing?.id === e.id ? (
          <Input type="number" min={0} aria-label="Frais inscription" placeholder="Frais inscription" value={editing.registrationFee} onKeyDown={keys} onChange={(ev) => setEditing({ ...editing, registrationFee: ev.target.value })} />
        ) : (
          feeText(e.registrationFee, 'Par defaut')
        ),
    },
    {
      key: 'actions',
      header: 'Actions',
      cell: (e) =>
        editing?.id === e.id ? (
          <div className="flex gap-1">
            <Button size="sm" variant="outline" title="Enregistrer" aria-label="Enregistrer" loading={update.isPending} onClick={saveEdit}>
              <Check aria-hidden className="size-4" />
            </Button>
            <Button size="sm" variant="ghost" title="Annuler" aria-label="Annuler" onClick={() => setEditing(null)}>
              <X aria-hidden className="size-4" />
            </Button>
          </div>
        ) : (
          <div className="flex gap-1">
            <Button
              size="sm"
              variant="ghost"
              title="Modifier"
              aria-label="Modifier"
              onClick={() => setEditing({ id: e.id, fee: e.fee == null ? '' : String(e.fee), registrationFee: e.registrationFee == null ? '' : String(e.registrationFee) })}
            >
              <Pencil aria-hidden className="size-4" />
            </Button>
            <Button size="sm" variant="ghost" title="Retirer" aria-label="Retirer" onClick={() => setRemoving(e)}>
              <Trash2 aria-hidden className="size-4 text-red-600" />
            </Button>
          </div>
        ),
    },
  ];

  return (
    <div className="space-y-4">
      <PublicLinkCard
        title="Lien d'inscription aux cours de vacances"
        description="Partagez ce lien avec les parents pour leur permettre d'inscrire leurs enfants aux cours de vacances."
        url={publicLinkUrl('inscription-vacances', schoolId)}
        copiedText="Lien copie dans le presse-papiers"
      />
      <Card>
        <CardHeader>
          <CardTitle>Classes concernees</CardTitle>
          <CardDescription>Selectionnez les classes qui participeront aux cours de vacances et definissez les frais par classe.</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="flex flex-wrap items-end gap-2">
            <Select value={row.classroomId || undefined} onValueChange={(classroomId) => setRow({ ...row, classroomId })}>
              <SelectTrigger className="w-64" aria-label="Classe a ajouter">
                <SelectValue placeholder="Selectionner une classe a ajouter" />
              </SelectTrigger>
              <SelectContent>
                {available.map((c) => (
                  <SelectItem key={c.id} value={c.id}>
                    {c.fullName}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <Input className="w-44" type="number" min={0} aria-label="Frais cours (FCFA)" placeholder="Frais cours (FCFA)" value={row.fee} onChange={(e) => setRow({ ...row, fee: e.target.value })} />
            <Input
              className="w-52"
              type="number"
              min={0}
              aria-label="Frais inscription (FCFA)"
              placeholder="Frais inscription (FCFA)"
              value={row.registrationFee}
              onChange={(e) => setRow({ ...row, registrationFee: e.target.value })}
            />
            <Button
              disabled={!row.classroomId}
              loading={add.isPending}
              onClick={() => add.mutate({ classroomId: row.classroomId, fee: amountOrNull(row.fee), registrationFee: amountOrNull(row.registrationFee) })}
            >
              <Plus aria-hidden className="size-4" />
              Ajouter
            </Button>
          </div>
          <DataTable
            columns={columns}
            rows={entries.data}
            rowKey={(e) => e.id}
            loading={entries.isLoading}
            placeholderRows={3}
            emptyTitle="Aucune classe ajoutee aux cours de vacances."
            caption="Classes concernees"
          />
        </CardContent>
      </Card>
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title="Retirer cette classe ?"
        description="Les emplois du temps associes a cette classe seront egalement supprimes."
        cancelLabel="Annuler"
        confirmLabel="Retirer"
        destructive
        onConfirm={async () => {
          if (!removing) return;
          try {
            await remove.mutateAsync(removing.id);
            toast.success('Classe retiree des cours de vacances');
          } catch (error) {
            toastError(error);
            throw error;
          }
        }}
      />
    </div>
  );
}
