import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Contact, Eye, UserPlus } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { StatCard } from '@/shared/StatCard';
import { Badge, Button, Card, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { DataTable, RefreshButton, SearchField, errorText, type Column } from '@/shared/list';
import { formatDate } from '@/shared/format';
import { toast } from '@/shared/toast';
import { parentKeys, parentsQuery, useUpdateParent } from './parents.queries';
import type { ParentRecord } from './parents.service';
import { ParentDetailsDialog } from './ParentDetailsDialog';
import { NewParentDialog } from './NewParentDialog';
import { smartphoneChoice, smartphoneValue } from './parentRules';

export function ParentsPage() {
  usePageTitle('Parents');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Parents d'eleves"
      icon={Contact}
      withYear={false}
      deniedTitle="Acces refuse"
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: parentKeys.all })}
    >
      {(ctx) => <ParentList key={ctx.schoolId} ctx={ctx} />}
    </DirectionPageFrame>
  );
}

function SmartphoneSelect({ parent }: { parent: ParentRecord }) {
  const update = useUpdateParent({
    onSuccess: () => toast.success('Information mise a jour'),
    onError: (error) => toast.error(errorText(error, 'Erreur lors de la mise a jour')),
  });
  return (
    // The selector lives in a clickable row: using it must not open the details.
    <div onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()} role="presentation">
      <Select
        value={smartphoneChoice(parent.hasSmartphone)}
        disabled={update.isPending}
        onValueChange={(v) => update.mutate({ parentId: parent.id, hasSmartphone: smartphoneValue(v) })}
      >
        <SelectTrigger aria-label={`Smartphone de ${parent.lastname} ${parent.firstname}`} className="h-8 w-28">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="yes">Oui</SelectItem>
          <SelectItem value="no">Non</SelectItem>
          <SelectItem value="unknown">Inconnu</SelectItem>
        </SelectContent>
      </Select>
    </div>
  );
}

function ParentList({ ctx }: { ctx: DirectionContext }) {
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [creating, setCreating] = useState(false);
  const [shown, setShown] = useState<ParentRecord | null>(null);
  const query = useQuery(parentsQuery(ctx.schoolId, search, page));
  const total = query.data?.view?.totalItems ?? 0;
  const totalPages = query.data?.view?.totalPages ?? 1;

  const columns: Column<ParentRecord>[] = [
    { key: 'name', header: 'Nom & Prenom', cell: (p) => <span className="font-medium text-slate-900">{`${p.lastname} ${p.firstname}`}</span> },
    { key: 'email', header: 'Email', cell: (p) => p.email || '-' },
    { key: 'phone', header: 'Telephone', cell: (p) => p.phone || '-' },
    { key: 'smartphone', header: 'Smartphone', cell: (p) => <SmartphoneSelect parent={p} /> },
    { key: 'type', header: 'Type', cell: (p) => (p.type ? <Badge variant="outline">{p.type}</Badge> : '-') },
    {
      key: 'children',
      header: 'Enfants',
      cell: (p) =>
        p.students.length === 0 ? (
          '-'
        ) : (
          <div className="space-y-0.5">
            {p.students.map((s) => (
              <div key={s.id}>{`${s.lastname} ${s.firstname}`}</div>
            ))}
          </div>
        ),
    },
    { key: 'createdAt', header: "Date d'ajout", cell: (p) => formatDate(p.createdAt, '-') },
    {
      key: 'details',
      header: 'Détails',
      align: 'right',
      cell: (p) => (
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={`Détails de ${p.lastname} ${p.firstname}`}
          onClick={(e) => {
            e.stopPropagation();
            setShown(p);
          }}
        >
          <Eye aria-hidden className="size-4" />
        </Button>
      ),
    },
  ];

  return (
    <div className="space-y-6">
      <section className="grid gap-4 md:grid-cols-3" aria-label="Compteurs">
        <StatCard title="Total parents" value={total} icon={Contact} color="indigo" />
      </section>
      <Card className="p-5">
        <div className="mb-4 flex flex-wrap items-center gap-3">
          <SearchField
            value={search}
            onChange={(v) => {
              setSearch(v);
              setPage(1);
            }}
            placeholder="Rechercher un parent..."
            className="max-w-sm"
          />
          <div className="ml-auto flex items-center gap-2">
            <RefreshButton onClick={() => void query.refetch()} busy={query.isFetching} />
            <Button variant="secondary" onClick={() => setCreating(true)}>
              <UserPlus aria-hidden className="size-4" />
              Nouveau parent
            </Button>
          </div>
        </div>
        <DataTable
          columns={columns}
          rows={query.isError ? [] : query.data?.items}
          rowKey={(p) => p.id}
          loading={query.isLoading || (!query.data && !query.isError)}
          placeholderRows={3}
          emptyTitle="Aucun parent"
          emptyDescription="Les parents d'eleves apparaitront ici."
          onRowClick={(p) => setShown(p)}
          caption="Parents"
        />
        {totalPages > 1 && (
          <div className="mt-4 flex flex-wrap items-center justify-between gap-3 text-sm text-slate-600">
            <span>
              Page {page} sur {totalPages} ({total} resultats)
            </span>
            <div className="flex gap-2">
              <Button variant="outline" size="sm" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                Precedent
              </Button>
              <Button variant="outline" size="sm" disabled={page >= totalPages} onClick={() => setPage(page + 1)}>
                Suivant
              </Button>
            </div>
          </div>
        )}
      </Card>
      <NewParentDialog open={creating} onOpenChange={setCreating} schoolId={ctx.schoolId} onCreated={() => void query.refetch()} />
      <ParentDetailsDialog parent={shown} schoolId={ctx.schoolId} onClose={() => setShown(null)} />
    </div>
  );
}
