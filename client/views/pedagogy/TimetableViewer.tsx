import { useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Download, Users } from 'lucide-react';
import {
  Alert,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/shared/ui';
import { errorText } from '@/shared/list';
import { ClassroomSelect } from '@/shared/ClassroomSelect';
import { TimetableGrid } from './TimetableGrid';
import { filterByGroup, timetablePdfFileName } from './timetableLayout';
import { exportTimetablePdf } from './timetablePdf';
import { schoolClassroomsQuery } from './classrooms.queries';
import { classroomGroupsQuery, classroomTimetablesQuery } from './timetables.queries';
import { ManageGroupsDialog } from './ManageGroupsDialog';

const ALL_GROUPS = '__all__';

/** Class and sub-group choice, the class's week grid and its PDF export. */
export function TimetableViewer({ schoolId }: { schoolId: string }) {
  const [classroomId, setClassroomId] = useState<string>('');
  const [groupId, setGroupId] = useState<string>(ALL_GROUPS);
  const [groupsOpen, setGroupsOpen] = useState(false);
  const classrooms = useQuery(schoolClassroomsQuery(schoolId));
  const groups = useQuery(classroomGroupsQuery(classroomId || undefined));
  const timetable = useQuery(classroomTimetablesQuery(classroomId || undefined));

  const chosen = classrooms.data?.find((c) => c.id === classroomId);
  const chosenGroup = groups.data?.find((g) => g.id === groupId);
  const fullName = timetable.data?.classroom?.fullName ?? chosen?.fullName ?? '';
  const shown = useMemo(() => filterByGroup(timetable.data?.items ?? [], chosenGroup?.id), [timetable.data, chosenGroup]);
  const title = chosenGroup ? `${fullName} — ${chosenGroup.name}` : fullName;

  const chooseClass = (id: string) => {
    setClassroomId(id);
    setGroupId(ALL_GROUPS);
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Emplois du temps</CardTitle>
        <CardDescription>Consultez les emplois du temps par classe</CardDescription>
      </CardHeader>
      <CardContent className="space-y-5">
        <div className="flex flex-wrap items-end gap-4">
          <div className="w-72 space-y-1.5">
            <Label htmlFor="timetable-classroom">Sélectionner une classe</Label>
            <ClassroomSelect
              id="timetable-classroom"
              ariaLabel="Sélectionner une classe"
              placeholder="Choisir une classe..."
              classrooms={classrooms.data}
              value={classroomId}
              onValueChange={chooseClass}
            />
          </div>
          {classroomId && (groups.data?.length ?? 0) > 0 && (
            <div className="w-56 space-y-1.5">
              <Label htmlFor="timetable-group">Groupe</Label>
              <Select value={groupId} onValueChange={setGroupId}>
                <SelectTrigger id="timetable-group" aria-label="Groupe">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  <SelectItem value={ALL_GROUPS}>Tous les groupes</SelectItem>
                  {groups.data!.map((g) => (
                    <SelectItem key={g.id} value={g.id}>
                      {g.name}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
          )}
          {classroomId && (
            <Button variant="outline" onClick={() => setGroupsOpen(true)}>
              <Users aria-hidden className="size-4" />
              Gérer les groupes
            </Button>
          )}
        </div>
        {classrooms.isError && <Alert variant="error">{errorText(classrooms.error, 'Impossible de charger les données. Veuillez réessayer.')}</Alert>}
        <TimetableSection
          classroomId={classroomId}
          loading={timetable.isLoading}
          error={timetable.isError ? errorText(timetable.error, 'Impossible de charger les données. Veuillez réessayer.') : undefined}
          fullName={fullName}
          title={title}
          entries={shown}
        />
      </CardContent>
      {chosen && <ManageGroupsDialog open={groupsOpen} onOpenChange={setGroupsOpen} classroom={chosen} />}
    </Card>
  );
}

interface SectionProps {
  classroomId: string;
  loading: boolean;
  error?: string;
  fullName: string;
  title: string;
  entries: Parameters<typeof TimetableGrid>[0]['entries'];
}

function TimetableSection({ classroomId, loading, error, fullName, title, entries }: SectionProps) {
  const [exporting, setExporting] = useState(false);
  if (!classroomId) return <p className="py-10 text-center text-sm text-slate-500">Sélectionnez une classe pour voir son emploi du temps.</p>;
  if (loading) return <div data-testid="timetable-skeleton" className="h-[680px] animate-pulse rounded-lg bg-slate-100" />;
  if (error) return <Alert variant="error">{error}</Alert>;

  const exportPdf = async () => {
    setExporting(true);
    try {
      await exportTimetablePdf(entries, title, timetablePdfFileName(fullName));
    } catch (failure) {
      console.error('Export PDF de l’emploi du temps impossible', failure);
    } finally {
      setExporting(false);
    }
  };

  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <p className="text-sm text-slate-600">
          Emploi du temps de la classe <span className="font-semibold text-slate-900">{fullName}</span>
        </p>
        {entries.length > 0 && (
          <Button variant="outline" size="sm" disabled={exporting} onClick={exportPdf}>
            <Download aria-hidden className="size-4" />
            {exporting ? 'Téléchargement...' : 'Télécharger PDF'}
          </Button>
        )}
      </div>
      {entries.length === 0 ? (
        <p className="rounded-lg border border-dashed border-slate-200 py-10 text-center text-sm text-slate-500">Aucun cours programmé pour cette classe.</p>
      ) : (
        <TimetableGrid entries={entries} title={title} />
      )}
    </div>
  );
}
