import { useState, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Check, Pencil, Trash2, X } from 'lucide-react';
import { Badge, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Skeleton } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { groupStudentsQuery, groupsQuery, useGroupWrite, type GroupWrite } from './classrooms.queries';
import { effectiveGroup, pendingAssignments, placementCounts, type PendingPlacements } from './classroomRules';
import type { ClassroomGroup } from './classrooms.types';

const NONE = '__none__';

export interface ManageGroupsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  classroom: { id: string; fullName: string };
}

/** Sub-groups of a class and the placement of its students. */
export function ManageGroupsDialog({ open, onOpenChange, classroom }: ManageGroupsDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="lg">
        <DialogHeader>
          <DialogTitle>Groupes de la classe {classroom.fullName}</DialogTitle>
          <DialogDescription>
            Créez des sous-groupes (ex. Groupe Cuisine, Groupe Service) puis répartissez les élèves. Un créneau sans groupe concerne la classe entière.
          </DialogDescription>
        </DialogHeader>
        {/* Mounted only while open: closing drops pending choices, the new name and any rename. */}
        {open && <GroupsBody classroomId={classroom.id} onClose={() => onOpenChange(false)} />}
      </DialogContent>
    </Dialog>
  );
}

function GroupsBody({ classroomId, onClose }: { classroomId: string; onClose: () => void }) {
  const groupWrite = useGroupWrite(classroomId);
  const groups = useQuery(groupsQuery(classroomId));
  const members = useQuery(groupStudentsQuery(classroomId));
  const [newName, setNewName] = useState('');
  const [adding, setAdding] = useState(false);
  const [pending, setPending] = useState<PendingPlacements>({});
  const [saving, setSaving] = useState(false);
  const groupList = groups.data ?? [];
  const memberList = members.data ?? [];
  const counts = placementCounts(memberList, pending);
  const pendingCount = Object.keys(pending).length;

  const run = async (write: GroupWrite, success: string) => {
    try {
      await groupWrite.mutateAsync(write);
      toast.success(success);
      return true;
    } catch (error) {
      toastError(error, "Une erreur s'est produite");
      return false;
    }
  };

  const add = async () => {
    if (!newName.trim() || adding) return;
    setAdding(true);
    if (await run({ kind: 'create', name: newName }, 'Groupe créé')) setNewName('');
    setAdding(false);
  };

  const save = async () => {
    setSaving(true);
    if (await run({ kind: 'place', assignments: pendingAssignments(pending) }, 'Répartition enregistrée')) setPending({});
    setSaving(false);
  };

  return (
    <>
      <DialogBody className="space-y-6">
        <section className="space-y-3">
          <h3 className="font-semibold text-slate-900">Groupes</h3>
          {groups.isLoading ? (
            <Skeleton className="h-10 rounded-lg bg-slate-100" />
          ) : groupList.length === 0 ? (
            <p className="text-sm text-slate-500">Aucun groupe pour cette classe.</p>
          ) : (
            <ul className="divide-y divide-slate-100 rounded-lg border border-slate-200">
              {groupList.map((g) => (
                <GroupRow key={g.id} group={g} students={counts.perGroup.get(g.id) ?? 0} run={run} />
              ))}
            </ul>
          )}
          <div className="flex gap-2">
            <Input
              aria-label="Nom du nouveau groupe"
              placeholder="Nom du nouveau groupe (ex. Groupe Cuisine)"
              value={newName}
              onChange={(e) => setNewName(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  void add();
                }
              }}
            />
            <Button onClick={add} disabled={!newName.trim() || adding} loading={adding}>
              Ajouter
            </Button>
          </div>
        </section>

        {groupList.length > 0 && (
          <section className="space-y-3">
            <div className="flex items-center gap-2">
              <h3 className="font-semibold text-slate-900">Répartition des élèves</h3>
              {counts.withoutGroup > 0 && <Badge variant="warning">{counts.withoutGroup} élève(s) sans groupe</Badge>}
            </div>
            {memberList.length === 0 ? (
              <p className="text-sm text-slate-500">Aucun élève inscrit dans cette classe.</p>
            ) : (
              <div className="max-h-72 overflow-y-auto rounded-lg border border-slate-200">
                <table className="w-full text-sm">
                  <thead className="sticky top-0 bg-slate-50">
                    <tr>
                      <th className="px-3 py-2 text-left text-xs font-semibold text-slate-500 uppercase">Élève</th>
                      <th className="px-3 py-2 text-left text-xs font-semibold text-slate-500 uppercase">Groupe</th>
                    </tr>
                  </thead>
                  <tbody>
                    {memberList.map((m) => (
                      <tr key={m.registrationId} className="border-t border-slate-100">
                        <td className="px-3 py-2 font-medium text-slate-800">{m.student.fullname}</td>
                        <td className="px-3 py-2">
                          <Select
                            value={effectiveGroup(m, pending) ?? NONE}
                            onValueChange={(v) => setPending((p) => ({ ...p, [m.registrationId]: v === NONE ? null : v }))}
                          >
                            <SelectTrigger aria-label={`Groupe de ${m.student.fullname}`} className="h-8 w-56">
                              <SelectValue />
                            </SelectTrigger>
                            <SelectContent>
                              <SelectItem value={NONE}>Aucun groupe</SelectItem>
                              {groupList.map((g) => (
                                <SelectItem key={g.id} value={g.id}>
                                  {g.name}
                                </SelectItem>
                              ))}
                            </SelectContent>
                          </Select>
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </section>
        )}
      </DialogBody>
      <DialogFooter>
        <Button variant="outline" onClick={onClose}>
          Fermer
        </Button>
        {groupList.length > 0 && (
          <Button onClick={save} disabled={pendingCount === 0 || saving} loading={saving}>
            Enregistrer la répartition{pendingCount > 0 ? ` (${pendingCount})` : ''}
          </Button>
        )}
      </DialogFooter>
    </>
  );
}

function GroupRow({ group, students, run }: {
  group: ClassroomGroup;
  students: number;
  run: (write: GroupWrite, success: string) => Promise<boolean>;
}) {
  const [editing, setEditing] = useState(false);
  const [name, setName] = useState(group.name);
  const [busy, setBusy] = useState(false);

  const confirmRename = async () => {
    if (!name.trim() || busy) return;
    setBusy(true);
    if (await run({ kind: 'rename', groupId: group.id, name }, 'Groupe renommé')) setEditing(false);
    setBusy(false);
  };
  const remove = async () => {
    if (group.timetablesCount > 0) {
      toast.error('Ce groupe est utilisé par des créneaux d\'emploi du temps. Supprimez d\'abord ces créneaux.');
      return;
    }
    setBusy(true);
    await run({ kind: 'delete', groupId: group.id }, 'Groupe supprimé');
    setBusy(false);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') void confirmRename();
    if (e.key === 'Escape') {
      e.stopPropagation();
      setEditing(false);
    }
  };

  return (
    <li className="flex items-center gap-3 px-3 py-2">
      {editing ? (
        <>
          <Input aria-label="Nom du groupe" value={name} onChange={(e) => setName(e.target.value)} onKeyDown={onKey} className="h-8" autoFocus />
          <Button size="icon-sm" aria-label="Valider" disabled={!name.trim() || busy} onClick={confirmRename}>
            <Check aria-hidden className="size-4" />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label="Annuler" onClick={() => { setEditing(false); setName(group.name); }}>
            <X aria-hidden className="size-4" />
          </Button>
        </>
      ) : (
        <>
          <span className="flex-1 font-medium text-slate-800">{group.name}</span>
          <Badge variant="info">{students} élève(s)</Badge>
          {group.timetablesCount > 0 && <Badge variant="muted">{group.timetablesCount} créneau(x)</Badge>}
          <Button size="icon-sm" variant="ghost" aria-label={`Renommer ${group.name}`} onClick={() => { setName(group.name); setEditing(true); }}>
            <Pencil aria-hidden className="size-4" />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${group.name}`} disabled={busy} onClick={remove} className="text-red-600 hover:bg-red-50">
            <Trash2 aria-hidden className="size-4" />
          </Button>
        </>
      )}
    </li>
  );
}
