import { useMemo, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { FileDown, FileSpreadsheet, GraduationCap, RefreshCw, Users } from 'lucide-react';
import { saveDocument } from '@/core/api';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { Button, Card, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Spinner, Tooltip } from '@/shared/ui';
import { DataTable, SearchField, type Column } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { classroomKeys, schoolClassroomsQuery } from '@/views/pedagogy';
import { studentKeys, studentListQuery } from './students.queries';
import { exportAllStudents, exportClassStudentList, type StudentListRow } from './students.service';
import {
  classLevelGroups,
  classListFileName,
  groupOptionLabel,
  rowNumber,
  schoolListFileName,
  sectionOptionLabel,
  studentCount,
  type ClassroomRow,
} from './studentRules';

const PAGE_SIZES = [10, 20, 30, 50, 100];
const dash = (v: string | null | undefined) => (v ? v : '—');

export function StudentsPage() {
  usePageTitle('Liste des élèves');
  const qc = useQueryClient();
  const [resetSignal, setResetSignal] = useState(0);
  return (
    <DirectionPageFrame
      label="Liste des élèves"
      icon={GraduationCap}
      deniedTitle="Acces refuse"
      onSchoolChange={() => {
        setResetSignal((n) => n + 1);
        void qc.invalidateQueries({ queryKey: studentKeys.all });
        void qc.invalidateQueries({ queryKey: classroomKeys.all });
      }}
    >
      {(ctx) => <StudentList key={`${ctx.schoolId}-${resetSignal}`} ctx={ctx} />}
    </DirectionPageFrame>
  );
}

function StudentList({ ctx }: { ctx: DirectionContext }) {
  const classrooms = useQuery(schoolClassroomsQuery(ctx.schoolId, true));
  const groups = useMemo(() => classLevelGroups((classrooms.data ?? []) as ClassroomRow[]), [classrooms.data]);
  const [groupKey, setGroupKey] = useState('');
  const [classroomId, setClassroomId] = useState('');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(20);
  const [exporting, setExporting] = useState<'' | 'pdf' | 'csv'>('');
  const group = groups.find((g) => g.key === groupKey);
  const classroom = group?.classrooms.find((c) => c.id === classroomId);
  const query = useQuery(studentListQuery(ctx.schoolId, ctx.yearId, { classroomId: classroom?.id ?? '', search, page, size }));
  const total = query.data?.view?.totalItems ?? 0;
  const totalPages = query.data?.view?.totalPages ?? 1;

  const chooseGroup = (key: string) => {
    const g = groups.find((x) => x.key === key);
    setGroupKey(key);
    setSearch('');
    setPage(1);
    setClassroomId(g && g.classrooms.length === 1 ? g.classrooms[0].id : '');
  };

  const exportPdf = async () => {
    if (!classroom) return;
    setExporting('pdf');
    try {
      saveDocument(await exportClassStudentList(ctx.schoolId, classroom.id, ctx.yearId), classListFileName(classroom.fullName));
      toast.success('Liste des élèves exportée');
    } catch (error) {
      toastError(error, "Impossible de générer l'export.");
    } finally {
      setExporting('');
    }
  };
  const exportCsv = async () => {
    setExporting('csv');
    try {
      saveDocument(await exportAllStudents(ctx.schoolId, ctx.yearId), schoolListFileName(ctx.school?.name));
      toast.success('Liste complète exportée (CSV)');
    } catch (error) {
      toastError(error, "Impossible de générer l'export.");
    } finally {
      setExporting('');
    }
  };

  const columns: Column<StudentListRow>[] = [
    { key: 'n', header: '#', cell: (_r, i) => <span className="text-slate-500 tabular-nums">{rowNumber(page, size, i)}</span> },
    { key: 'name', header: 'Nom & prénom', cell: (r) => <span className="font-medium text-slate-900">{r.fullname}</span> },
    { key: 'birthAt', header: 'Date de naissance', cell: (r) => dash(r.birthAt) },
    { key: 'birthIn', header: 'Lieu de naissance', cell: (r) => dash(r.birthIn) },
    { key: 'matricule', header: 'Matricule', cell: (r) => <span className="font-mono text-sm">{dash(r.matricule)}</span> },
    { key: 'parent', header: 'Parent', cell: (r) => dash(r.parentName) },
    { key: 'contact', header: 'Contact', cell: (r) => dash(r.parentPhone) },
  ];

  return (
    <div className="space-y-6">
      <Card className="space-y-4 p-5">
        <div className="flex flex-wrap items-end gap-4">
          <div className="min-w-56 space-y-1.5">
            <Label htmlFor="students-class">Classe</Label>
            <Select value={groupKey || undefined} onValueChange={chooseGroup}>
              <SelectTrigger id="students-class" aria-label="Classe">
                <SelectValue placeholder="Sélectionner une classe" />
              </SelectTrigger>
              <SelectContent>
                {groups.map((g) => (
                  <SelectItem key={g.key} value={g.key}>
                    {groupOptionLabel(g)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          {group && group.classrooms.length > 1 && (
            <div className="min-w-48 space-y-1.5">
              <Label htmlFor="students-group">Groupe</Label>
              <Select
                value={classroomId || undefined}
                onValueChange={(id) => {
                  setClassroomId(id);
                  setSearch('');
                  setPage(1);
                }}
              >
                <SelectTrigger id="students-group" aria-label="Groupe">
                  <SelectValue placeholder="Sélectionner un groupe" />
                </SelectTrigger>
                <SelectContent>
                  {group.classrooms.map((c) => (
                    <SelectItem key={c.id} value={c.id}>
                      {sectionOptionLabel(c)}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
          )}
        </div>
        <div className="flex flex-wrap items-center gap-3">
          <div className="min-w-64 flex-1">
            <fieldset disabled={!classroom} className="contents">
              <SearchField
                value={search}
                onChange={(v) => {
                  setSearch(v);
                  setPage(1);
                }}
                placeholder="Rechercher un eleve (nom ou matricule)..."
              />
            </fieldset>
          </div>
          <Button variant="outline" size="icon" aria-label="Actualiser" title="Actualiser" disabled={!classroom || query.isFetching} onClick={() => void query.refetch()}>
            <RefreshCw aria-hidden className={query.isFetching && classroom ? 'size-4 animate-spin' : 'size-4'} />
          </Button>
          <Button variant="outline" disabled={!classroom || exporting !== ''} onClick={() => void exportPdf()}>
            {exporting === 'pdf' ? <Spinner /> : <FileDown aria-hidden className="size-4" />}
            {exporting === 'pdf' ? 'Génération...' : 'Exporter PDF'}
          </Button>
          <Tooltip content="Exporter tous les élèves de l'école (groupés par classe) en CSV">
            <Button variant="outline" disabled={exporting !== ''} onClick={() => void exportCsv()}>
              {exporting === 'csv' ? <Spinner /> : <FileSpreadsheet aria-hidden className="size-4" />}
              {exporting === 'csv' ? 'Génération...' : 'Exporter tout (CSV)'}
            </Button>
          </Tooltip>
        </div>
      </Card>

      {!classroom ? (
        <Card className="flex flex-col items-center gap-2 p-10 text-center">
          <Users aria-hidden className="size-10 text-slate-300" />
          {group && group.classrooms.length > 1 ? (
            <>
              <p className="font-semibold text-slate-900">Sélectionnez un groupe</p>
              <p className="text-sm text-slate-500">Cette classe comporte plusieurs groupes. Choisissez le groupe à afficher.</p>
            </>
          ) : (
            <>
              <p className="font-semibold text-slate-900">Sélectionnez une classe</p>
              <p className="text-sm text-slate-500">Choisissez une classe pour afficher la liste de ses élèves.</p>
            </>
          )}
        </Card>
      ) : (
        <Card className="p-5">
          <div className="mb-4 flex items-baseline justify-between gap-3">
            <h2 className="text-lg font-semibold text-slate-900">{classroom.fullName}</h2>
            <span className="text-sm text-slate-500">{studentCount(total)}</span>
          </div>
          <DataTable
            columns={columns}
            rows={query.isError ? [] : query.data?.items}
            rowKey={(r) => r.id}
            loading={query.isLoading || (!query.data && !query.isError)}
            placeholderRows={5}
            emptyTitle="Aucun élève trouvé."
            caption="Élèves"
          />
          <div className="mt-4 flex flex-wrap items-center justify-between gap-3 text-sm text-slate-600">
            <div className="flex items-center gap-2">
              <span>Afficher</span>
              <Select
                value={String(size)}
                onValueChange={(v) => {
                  setSize(Number(v));
                  setPage(1);
                }}
              >
                <SelectTrigger aria-label="Nombre d'élèves par page" className="w-20">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {PAGE_SIZES.map((n) => (
                    <SelectItem key={n} value={String(n)}>
                      {n}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
              <span>sur {studentCount(total)}</span>
            </div>
            {totalPages > 1 && (
              <div className="flex items-center gap-2">
                <Button variant="outline" size="sm" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                  Precedent
                </Button>
                <span>
                  Page {page} / {totalPages}
                </span>
                <Button variant="outline" size="sm" disabled={page >= totalPages} onClick={() => setPage(page + 1)}>
                  Suivant
                </Button>
              </div>
            )}
          </div>
        </Card>
      )}
    </div>
  );
}
