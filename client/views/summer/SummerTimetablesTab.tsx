import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { LayoutGrid, List, Pencil, Plus, Trash2 } from 'lucide-react';
import { TimetableGrid } from '@/views/pedagogy';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { ConfirmDialog, DataTable, type Column } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { EditSummerSlotDialog, NewSummerSlotDialog } from './SummerSlotDialogs';
import { summerClassroomsQuery, summerTimetablesQuery, useDeleteSummerSlot } from './summer.queries';
import { rateText, slotCountText, slotsForGrid } from './summerRules';
import type { SummerCoursePeriod, SummerTimetableEntry } from './summer.types';

/** The weekly timetable of one participating class, as a table or a grid. */
export function SummerTimetablesTab({ schoolId, period }: { schoolId: string; period: SummerCoursePeriod }) {
  const entries = useQuery(summerClassroomsQuery(period.id));
  const [classroomId, setClassroomId] = useState('');
  const [view, setView] = useState<'table' | 'grid'>('table');
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState<SummerTimetableEntry | null>(null);
  const [deleting, setDeleting] = useState<SummerTimetableEntry | null>(null);
  const slots = useQuery(summerTimetablesQuery(period.id, classroomId));
  const remove = useDeleteSummerSlot(period.id);
  const participating = entries.data ?? [];
  const chosen = participating.find((e) => e.classroom.id === classroomId);

  if (!entries.isLoading && participating.length === 0)
    return (
      <Card>
        <CardContent className="py-10 text-center text-sm text-slate-600">
          Aucune classe n&apos;a ete ajoutee aux cours de vacances. Ajoutez des classes dans l&apos;onglet &quot;Classes&quot; d&apos;abord.
        </CardContent>
      </Card>
    );

  const columns: Column<SummerTimetableEntry>[] = [
    { key: 'day', header: 'Jour', cell: (s) => s.dayOfWeekLabel },
    { key: 'hours', header: 'Horaire', cell: (s) => `${s.startTime ?? ''} - ${s.endTime ?? ''}` },
    { key: 'course', header: 'Matiere', cell: (s) => s.course?.name || 'N/A' },
    { key: 'teacher', header: 'Enseignant', cell: (s) => s.teacher?.fullName || 'N/A' },
    { key: 'rate', header: 'Tarif horaire', cell: (s) => rateText(s.hourlyRate) },
    {
      key: 'actions',
      header: 'Actions',
      cell: (s) => (
        <div className="flex gap-1">
          <Button size="sm" variant="ghost" title="Modifier" aria-label="Modifier" onClick={() => setEditing(s)}>
            <Pencil aria-hidden className="size-4" />
          </Button>
          <Button size="sm" variant="ghost" title="Supprimer" aria-label="Supprimer" onClick={() => setDeleting(s)}>
            <Trash2 aria-hidden className="size-4 text-red-600" />
          </Button>
        </div>
      ),
    },
  ];
  const items = slots.data ?? [];

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-2">
        <Select value={classroomId || undefined} onValueChange={setClassroomId}>
          <SelectTrigger className="w-64" aria-label="Classe">
            <SelectValue placeholder="Selectionner une classe" />
          </SelectTrigger>
          <SelectContent>
            {participating.map((e) => (
              <SelectItem key={e.id} value={e.classroom.id}>
                {e.classroom.fullName}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
        {chosen && (
          <>
            <div className="flex rounded-lg border border-slate-200 p-0.5">
              <Button size="sm" variant={view === 'table' ? 'outline' : 'ghost'} aria-pressed={view === 'table'} onClick={() => setView('table')}>
                <List aria-hidden className="size-4" />
                Tableau
              </Button>
              <Button size="sm" variant={view === 'grid' ? 'outline' : 'ghost'} aria-pressed={view === 'grid'} onClick={() => setView('grid')}>
                <LayoutGrid aria-hidden className="size-4" />
                Grille
              </Button>
            </div>
            <Button onClick={() => setCreating(true)}>
              <Plus aria-hidden className="size-4" />
              Ajouter
            </Button>
          </>
        )}
      </div>
      {!chosen ? (
        <Card>
          <CardContent className="py-10 text-center text-sm text-slate-600">Selectionnez une classe pour voir ou modifier son emploi du temps.</CardContent>
        </Card>
      ) : view === 'grid' ? (
        <TimetableGrid entries={slotsForGrid(items)} title={chosen.classroom.fullName} />
      ) : (
        <Card>
          <CardHeader>
            <CardTitle>Emploi du temps - {chosen.classroom.fullName}</CardTitle>
            <CardDescription>{slotCountText(items.length)}</CardDescription>
          </CardHeader>
          <CardContent>
            <DataTable
              columns={columns}
              rows={items}
              rowKey={(s) => s.id}
              loading={slots.isLoading}
              placeholderRows={3}
              emptyTitle="Aucune affectation pour cette classe."
              caption="Emploi du temps des vacances"
            />
          </CardContent>
        </Card>
      )}
      <NewSummerSlotDialog
        open={creating}
        onOpenChange={setCreating}
        schoolId={schoolId}
        periodId={period.id}
        classrooms={participating}
        classroomId={classroomId}
      />
      {editing && <EditSummerSlotDialog slot={editing} periodId={period.id} onClose={() => setEditing(null)} />}
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Supprimer cette affectation ?"
        description="Cette action est irreversible."
        cancelLabel="Annuler"
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          if (!deleting) return;
          try {
            await remove.mutateAsync(deleting.id);
            toast.success('Affectation supprimee');
          } catch (error) {
            toastError(error);
            throw error;
          }
        }}
      />
    </div>
  );
}
