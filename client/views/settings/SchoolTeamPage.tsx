import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Pencil, UserMinus, UserPlus, UsersRound } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { Alert, Badge, Button, Card, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { ALL, DataTable, SearchField, errorText, type Column } from '@/shared/list';
import { toast } from '@/shared/toast';
import { schoolStaffKeys, schoolStaffQuery, useRemoveMembership } from './school-team.queries';
import type { StaffMember } from './school-team.service';
import { EditRolesDialog } from './EditRolesDialog';
import { AddMemberDialog } from './AddMemberDialog';
import { removalQuestion } from './teamRules';

export function SchoolTeamPage() {
  usePageTitle('Personnel');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Personnel"
      icon={UsersRound}
      withYear={false}
      deniedTitle="Accès refusé"
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: schoolStaffKeys.all })}
    >
      {(ctx) => <TeamList key={ctx.schoolId} ctx={ctx} />}
    </DirectionPageFrame>
  );
}

function TeamList({ ctx }: { ctx: DirectionContext }) {
  const [search, setSearch] = useState('');
  const [role, setRole] = useState('');
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<StaffMember | null>(null);
  const query = useQuery(schoolStaffQuery(ctx.schoolId, search, role));
  const assignable = query.data?.assignableRoles ?? [];
  const remove = useRemoveMembership({
    onSuccess: () => toast.success('Membre retiré de l\'équipe.'),
    onError: (error) => toast.error(errorText(error, 'Le retrait a échoué.')),
  });

  if (query.isError && !query.data) {
    return (
      <Alert variant="error" title="Accès refusé">
        La gestion du personnel est réservée à la direction de l'école.
      </Alert>
    );
  }

  const columns: Column<StaffMember>[] = [
    {
      key: 'name',
      header: 'Nom',
      cell: (m) => (
        <span className="flex items-center gap-2">
          <span className="font-medium text-slate-900">{m.user.fullname}</span>
          {m.isTeacher && <Badge variant="outline">Enseignant</Badge>}
        </span>
      ),
    },
    {
      key: 'contact',
      header: 'Contact',
      cell: (m) => (
        <div className="text-sm">
          <div>{m.user.email || '-'}</div>
          {m.user.phone && <div className="text-slate-500">{m.user.phone}</div>}
        </div>
      ),
    },
    {
      key: 'roles',
      header: 'Rôles',
      cell: (m) => (
        <div className="flex flex-wrap gap-1">
          {m.roleLabels.map((l) => (
            <Badge key={l} variant="muted">
              {l}
            </Badge>
          ))}
        </div>
      ),
    },
    {
      key: 'actions',
      header: 'Actions',
      align: 'right',
      cell: (m) =>
        m.editable ? (
          <div className="flex justify-end gap-1">
            <Button variant="ghost" size="icon-sm" title="Modifier les rôles" aria-label={`Modifier les rôles de ${m.user.fullname}`} onClick={() => setEditing(m)}>
              <Pencil aria-hidden className="size-4" />
            </Button>
            <Button
              variant="ghost"
              size="icon-sm"
              title="Retirer de l'équipe"
              aria-label={`Retirer ${m.user.fullname} de l'équipe`}
              disabled={remove.isPending}
              onClick={() => {
                if (window.confirm(removalQuestion(m))) remove.mutate(m.membershipId);
              }}
            >
              <UserMinus aria-hidden className="size-4 text-red-600" />
            </Button>
          </div>
        ) : (
          <span className="text-sm text-slate-500">Géré par Norbela</span>
        ),
    },
  ];

  return (
    <div className="space-y-6">
      <div className="flex justify-end">
        <Button variant="secondary" disabled={!ctx.schoolId} onClick={() => setAdding(true)}>
          <UserPlus aria-hidden className="size-4" />
          Ajouter un membre
        </Button>
      </div>
      <Card className="p-5">
        <div className="mb-4 flex flex-wrap items-center gap-3">
          <Select value={role || ALL} onValueChange={(v) => setRole(v === ALL ? '' : v)}>
            <SelectTrigger aria-label="Rôle" className="w-56">
              <SelectValue placeholder="Rôle" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={ALL}>Tous les rôles</SelectItem>
              {[...assignable]
                .sort((a, b) => a.label.localeCompare(b.label, 'fr'))
                .map((r) => (
                  <SelectItem key={r.value} value={r.value}>
                    {r.label}
                  </SelectItem>
                ))}
            </SelectContent>
          </Select>
          <SearchField value={search} onChange={setSearch} placeholder="Rechercher un membre..." className="max-w-sm" />
        </div>
        <DataTable
          columns={columns}
          rows={query.data?.items}
          rowKey={(m) => m.membershipId}
          loading={query.isLoading || !query.data}
          placeholderRows={2}
          emptyTitle="Aucun membre"
          emptyDescription="Ajoutez les personnes qui composent l'équipe de l'école."
          caption="Personnel"
        />
      </Card>
      <EditRolesDialog member={editing} assignable={assignable} onClose={() => setEditing(null)} />
      <AddMemberDialog open={adding} onOpenChange={setAdding} schoolId={ctx.schoolId} assignable={assignable} />
    </div>
  );
}
