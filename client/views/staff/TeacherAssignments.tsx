import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Plus, Trash2 } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Label } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { ConfirmDialog, DataTable, errorText, type Column } from '@/shared/list';
import type { TimetableEntry } from '@/views/pedagogy';
import { TeacherAsyncSelect } from './TeacherAsyncSelect';
import { teacherTimetablesQuery, useDeleteTimetableEntry } from './teacher-assignments.queries';
import { CreateAssignmentDialog } from './CreateAssignmentDialog';
import { deleteSlotText, hourlyRateText } from './staffRules';
import type { SchoolTeacher } from './teacher.types';

export function TeacherAssignments({ schoolId, yearId }: { schoolId: string; yearId: string | undefined }) {
  const [membershipId, setMembershipId] = useState('');
  const [teacher, setTeacher] = useState<SchoolTeacher | null>(null);
  const [creating, setCreating] = useState(false);
  const [deleting, setDeleting] = useState<TimetableEntry | null>(null);
  const slots = useQuery(teacherTimetablesQuery(membershipId || undefined));
  const remove = useDeleteTimetableEntry(membershipId);

  const columns: Column<TimetableEntry>[] = [
    {
      key: 'classroom',
      header: 'Classe',
      cell: (s) => (
        <div>
          <p className="font-medium text-slate-900">{s.classroom?.fullName ?? '-'}</p>
          {!!s.joint?.with?.length && <p className="text-xs text-slate-500">Commun avec {s.joint.with.map((c) => c.fullName).join(', ')}</p>}
        </div>
      ),
    },
    { key: 'group', header: 'Groupe', cell: (s) => s.group?.name ?? 'Classe entière' },
    { key: 'course', header: 'Matiere', cell: (s) => s.course?.name ?? '-' },
    { key: 'day', header: 'Jour', cell: (s) => s.dayOfWeekLabel ?? '-' },
    {
      key: 'time',
      header: 'Horaire',
      cell: (s) => <span className="tabular-nums">{s.startTime && s.endTime ? `${s.startTime.slice(0, 5)} - ${s.endTime.slice(0, 5)}` : '-'}</span>,
    },
    { key: 'rate', header: 'Tarif horaire', cell: (s) => <span className="whitespace-nowrap tabular-nums">{hourlyRateText(s.hourlyRate)}</span> },
    {
      key: 'actions',
      header: 'Actions',
      align: 'right',
      cell: (s) => (
        <Button variant="ghost" size="icon-sm" aria-label="Supprimer" title="Supprimer" className="text-red-600 hover:bg-red-50" onClick={() => setDeleting(s)}>
          <Trash2 aria-hidden className="size-4" />
        </Button>
      ),
    },
  ];

  return (
    <Card>
      <CardHeader className="flex-row flex-wrap items-start justify-between gap-3">
        <div className="space-y-1">
          <CardTitle>Affectations des enseignants</CardTitle>
          <CardDescription>Gerez les affectations des enseignants aux classes et matieres</CardDescription>
        </div>
        {membershipId && (
          <Button onClick={() => setCreating(true)}>
            <Plus aria-hidden className="size-4" />
            Nouvelle affectation
          </Button>
        )}
      </CardHeader>
      <CardContent className="space-y-5">
        <div className="max-w-md space-y-1.5">
          <Label htmlFor="assignment-teacher">Rechercher un enseignant</Label>
          <TeacherAsyncSelect
            id="assignment-teacher"
            schoolId={schoolId}
            value={membershipId}
            placeholder="Tapez pour rechercher..."
            ariaLabel="Rechercher un enseignant"
            onChange={(id, t) => {
              setMembershipId(id);
              setTeacher(t);
            }}
          />
        </div>
        {!membershipId ? (
          <p className="rounded-lg border border-dashed border-slate-200 py-10 text-center text-sm text-slate-500">Selectionnez un enseignant pour voir ses affectations.</p>
        ) : (
          <DataTable
            columns={columns}
            rows={slots.data}
            rowKey={(s) => s.id}
            loading={slots.isLoading}
            busy={slots.isFetching && !slots.isLoading}
            error={slots.isError ? errorText(slots.error, 'Impossible de charger les donnees. Veuillez reessayer.') : undefined}
            emptyTitle="Aucune affectation pour cet enseignant."
          />
        )}
      </CardContent>
      {teacher && (
        <CreateAssignmentDialog schoolId={schoolId} yearId={yearId} teacher={teacher} open={creating} onOpenChange={setCreating} />
      )}
      <ConfirmDialog
        open={!!deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Supprimer l'affectation"
        description={deleting ? deleteSlotText(deleting) : ''}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            await remove.mutateAsync(deleting!.id);
            toast.success('Affectation supprimee');
          } catch (failure) {
            toast.error('Erreur', { description: errorText(failure, "Une erreur s'est produite") });
            throw failure;
          }
        }}
      />
    </Card>
  );
}
