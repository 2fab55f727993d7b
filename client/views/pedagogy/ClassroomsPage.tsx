import { useEffect, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Columns3, Pencil, Plus, School as SchoolIcon, Trash2 } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { Badge, Button, Card, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuTrigger, cn } from '@/shared/ui';
import { ConfirmDialog, DataTable, PageInputPager, Paged, SearchField, type Column } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { classroomKeys, classroomListQuery, useDeleteClassroom } from './classrooms.queries';
import { cycleBadges } from './classroomRules';
import { ClassroomFormDialog } from './ClassroomFormDialog';
import type { Classroom } from './classrooms.types';

export function ClassroomsPage() {
  usePageTitle('Classes');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Gestion des classes"
      icon={SchoolIcon}
      withYear={false}
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: classroomKeys.all })}
    >
      {({ schoolId }) => <ClassroomList schoolId={schoolId} />}
    </DirectionPageFrame>
  );
}

function CycleBadge({ cycle }: { cycle: string }) {
  if (!cycle) return null;
  const known = cycleBadges[cycle];
  return <Badge className={cn('border-transparent', known ? known.className : 'bg-slate-100 text-slate-700')}>{known ? known.label : cycle}</Badge>;
}

function ClassroomList({ schoolId }: { schoolId: string }) {
  const removeClassroom = useDeleteClassroom(schoolId);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [hidden, setHidden] = useState<Set<string>>(new Set());
  const [editing, setEditing] = useState<Classroom | 'new' | null>(null);
  const [deleting, setDeleting] = useState<Classroom | null>(null);
  const query = useQuery(classroomListQuery(schoolId, search, page));

  useEffect(() => {
    if (query.isError) toast.error('Une erreur s\'est produite lors du chargement des classes');
  }, [query.isError]);

  const columns: Column<Classroom>[] = [
    { key: 'name', header: 'Classe', cell: (c) => <span className="font-semibold text-slate-900">{c.name}</span> },
    { key: 'fullName', header: 'Nom complet', cell: (c) => c.fullName },
    { key: 'cycle', header: 'Cycle', cell: (c) => <CycleBadge cycle={c.cycle} /> },
    { key: 'level', header: 'Niveau', cell: (c) => c.levelLabel || c.level },
    { key: 'series', header: 'Série', cell: (c) => c.series || '-' },
    { key: 'section', header: 'Groupe', cell: (c) => c.section || '-' },
    {
      key: 'actions',
      header: '',
      align: 'right',
      cell: (c) => (
        <div className="flex justify-end gap-1">
          <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${c.name}`} onClick={() => setEditing(c)}>
            <Pencil aria-hidden className="size-4" />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${c.name}`} className="text-red-600 hover:bg-red-50" onClick={() => setDeleting(c)}>
            <Trash2 aria-hidden className="size-4" />
          </Button>
        </div>
      ),
    },
  ];
  const toggleable = columns.filter((c) => c.key !== 'actions');
  const totalItems = Paged.totalItems(query.data);

  return (
    <Card className="p-5">
      <div className="flex flex-wrap items-center gap-3 pb-4">
        <SearchField value={search} onChange={(v) => { setSearch(v); setPage(1); }} placeholder="Rechercher une classe..." className="max-w-sm" />
        <Button variant="ghost" onClick={() => { setSearch(''); setPage(1); }}>
          Réinitialiser
        </Button>
        <div className="ml-auto flex items-center gap-2">
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="outline">
                <Columns3 aria-hidden className="size-4" />
                Colonnes
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent>
              <DropdownMenuLabel>Colonnes</DropdownMenuLabel>
              {toggleable.map((c) => (
                <DropdownMenuItem
                  key={c.key}
                  role="menuitemcheckbox"
                  aria-checked={!hidden.has(c.key)}
                  onSelect={(e) => {
                    e.preventDefault();
                    setHidden((h) => { const n = new Set(h); if (n.has(c.key)) n.delete(c.key); else n.add(c.key); return n; });
                  }}
                >
                  <span className={cn('mr-2 inline-block size-4 rounded border', !hidden.has(c.key) ? 'border-brand bg-brand' : 'border-slate-300')} aria-hidden />
                  {c.header}
                </DropdownMenuItem>
              ))}
            </DropdownMenuContent>
          </DropdownMenu>
          <Button variant="secondary" onClick={() => setEditing('new')}>
            <Plus aria-hidden className="size-4" />
            Ajouter une classe
          </Button>
        </div>
      </div>
      <DataTable
        columns={columns}
        rows={query.data?.items ?? []}
        rowKey={(c) => c.id}
        busy={query.isFetching}
        hidden={hidden}
        emptyTitle={query.isFetching ? 'Chargement...' : 'Aucune classe trouvée'}
        caption="Classes"
      />
      {totalItems > 0 && <PageInputPager page={page} totalPages={Paged.totalPages(query.data)} onPageChange={setPage} />}
      <ClassroomFormDialog open={editing !== null} onOpenChange={(o) => !o && setEditing(null)} schoolId={schoolId} classroom={editing === 'new' ? null : editing} />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Supprimer la classe"
        description={
          <>
            Êtes-vous sûr de vouloir supprimer la classe <strong>{deleting?.name}</strong>? Cette action est irréversible.
          </>
        }
        confirmLabel="Supprimer"
        busyLabel="Suppression..."
        destructive
        onConfirm={async () => {
          try {
            await removeClassroom.mutateAsync(deleting!.id);
            toast.success('Classe supprimée avec succès');
          } catch (error) {
            toastError(error, "Une erreur s'est produite");
            throw error;
          }
        }}
      />
    </Card>
  );
}
