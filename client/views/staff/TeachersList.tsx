import { useState, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { BookOpen, Pencil } from 'lucide-react';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/shared/ui';
import { DataTable, DateCell, type Column } from '@/shared/list';
import { schoolTeachersQuery } from './teachers.queries';
import type { SchoolTeacher } from './teacher.types';
import { EditTeacherDialog } from './EditTeacherDialog';
import { TeacherCoursesDialog } from './TeacherCoursesDialog';
import { canEditEmail, canEditIfu } from './staffRules';

interface Props {
  schoolId: string;
  yearId: string | undefined;
  roles: string[] | undefined;
  action: ReactNode;
}

export function TeachersList({ schoolId, yearId, roles, action }: Props) {
  const list = useQuery(schoolTeachersQuery(schoolId, yearId));
  const [editing, setEditing] = useState<SchoolTeacher | null>(null);
  const [coursesOf, setCoursesOf] = useState<SchoolTeacher | null>(null);
  const answer = list.data;

  const columns: Column<SchoolTeacher>[] = [
    { key: 'name', header: 'Nom', cell: (t) => <span className="font-medium text-slate-900">{t.fullname}</span> },
    {
      key: 'courses',
      header: 'Matières',
      cell: (t) =>
        t.courses?.length ? (
          <div className="flex max-w-xs flex-wrap gap-1">
            {t.courses.map((c) => (
              <Badge key={c.id} variant="secondary" className="text-[11px]">
                {c.name}
              </Badge>
            ))}
          </div>
        ) : (
          '-'
        ),
    },
    { key: 'email', header: 'Email', cell: (t) => t.email },
    { key: 'phone', header: 'Téléphone', cell: (t) => <span className="tabular-nums">{t.phone || '-'}</span> },
    { key: 'npi', header: 'NPI', cell: (t) => <span className="tabular-nums">{t.npi}</span> },
    { key: 'createdAt', header: "Date d'ajout", cell: (t) => <DateCell value={t.createdAt} /> },
    {
      key: 'actions',
      header: <span className="sr-only">Actions</span>,
      align: 'right',
      cell: (t) => (
        <div className="flex justify-end gap-1">
          <Button variant="ghost" size="icon-sm" title="Matières" aria-label="Matières" onClick={() => setCoursesOf(t)}>
            <BookOpen aria-hidden className="size-4" />
          </Button>
          <Button variant="ghost" size="icon-sm" title="Modifier" aria-label="Modifier" onClick={() => setEditing(t)}>
            <Pencil aria-hidden className="size-4" />
          </Button>
        </div>
      ),
    },
  ];

  return (
    <Card>
      <CardHeader className="flex-row flex-wrap items-start justify-between gap-3">
        <div className="space-y-1">
          <CardTitle>Liste des enseignants</CardTitle>
          <CardDescription>
            Année {answer?.year?.label ?? ''} - {answer?.total ?? 0} enseignant(s)
          </CardDescription>
        </div>
        {action}
      </CardHeader>
      <CardContent>
        <DataTable
          columns={columns}
          rows={answer?.items}
          rowKey={(t) => t.id}
          loading={list.isLoading}
          busy={list.isFetching && !list.isLoading}
          error={list.isError ? 'Impossible de charger la liste des enseignants.' : undefined}
          emptyTitle="Aucun enseignant pour cette année académique."
          emptyDescription="Les enseignants sont ajoutés automatiquement lors de l'approbation des candidatures."
        />
      </CardContent>
      <EditTeacherDialog
        schoolId={schoolId}
        teacher={editing}
        ifuEditable={canEditIfu(roles)}
        emailEditable={!!editing && canEditEmail(editing, roles)}
        onClose={() => setEditing(null)}
      />
      <TeacherCoursesDialog schoolId={schoolId} teacher={coursesOf} onClose={() => setCoursesOf(null)} />
    </Card>
  );
}
