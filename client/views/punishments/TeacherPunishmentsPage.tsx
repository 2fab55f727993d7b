import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button, Card, CardContent } from '@/shared/ui';
import { ClassCourseSelector, TeacherSkeleton, useCurrentTeacherMembershipId } from '@/views/sessions';
import { shortDate } from './dates';
import { PunishmentDialog } from './PunishmentDialog';
import { punishmentsQuery, usePunishmentWrite } from './punishments.queries';
import { nextStatus, STATUS_VARIANTS } from './punishmentRules';
import type { Punishment } from './punishments.types';

function PunishmentCard({ p, onToggle, onEdit, onDelete }: { p: Punishment; onToggle: () => void; onEdit: () => void; onDelete: () => void }) {
  const name = `${p.student.lastname} ${p.student.firstname}`;
  return (
    <Card data-testid="punishment-card">
      <CardContent className="flex items-start justify-between gap-4 p-4">
        <div className="min-w-0 space-y-1">
          <div className="flex flex-wrap items-center gap-2">
            <span className="font-semibold text-slate-900">{name}</span>
            <Badge variant="outline">{p.typeLabel}</Badge>
            <Badge variant={STATUS_VARIANTS[p.status] ?? 'muted'}>{p.statusLabel}</Badge>
          </div>
          <p className="text-sm text-slate-700">{p.reason}</p>
          {p.description && <p className="text-sm text-slate-500">{p.description}</p>}
          <div className="flex flex-wrap gap-3 text-xs text-slate-500">
            <span>{shortDate(p.date)}</span>
            {p.dueDate && <span>{shortDate(p.dueDate)}</span>}
            {p.pointsToDeduct !== null && <span className="font-semibold text-red-600">-{p.pointsToDeduct} pts</span>}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-1">
          <Button size="sm" variant="outline" onClick={onToggle}>
            {p.status === 'pending' ? 'Effectuée' : 'En cours'}
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Modifier la punition de ${name}`} onClick={onEdit}>
            <Pencil />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer la punition de ${name}`} onClick={onDelete}>
            <Trash2 />
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}

/** The punishments the teacher recorded in one of his classes, and their follow-up. */
export function TeacherPunishmentsPage() {
  usePageTitle('Punitions');
  const membershipId = useCurrentTeacherMembershipId();
  const [classroomId, setClassroomId] = useState('');
  const [editing, setEditing] = useState<Punishment | null | undefined>(undefined);
  const list = useQuery(punishmentsQuery(classroomId, membershipId));
  const write = usePunishmentWrite(classroomId, membershipId ?? '');
  const toggle = (p: Punishment) => {
    const status = nextStatus(p.status);
    write.mutate(
      { kind: 'status', punishmentId: p.id, status },
      {
        onSuccess: () => toast.success(status === 'completed' ? 'Marquée comme effectuée' : 'Remise en attente'),
        onError: (error) => toast.error(errorText(error, 'Erreur de mise à jour')),
      },
    );
  };
  const remove = (p: Punishment) => {
    if (!window.confirm(`Supprimer la punition de ${p.student.lastname} ${p.student.firstname} ?`)) return;
    write.mutate(
      { kind: 'delete', punishmentId: p.id },
      {
        onSuccess: () => toast.success('Punition supprimée'),
        onError: (error) => toast.error(errorText(error, 'Erreur lors de la suppression')),
      },
    );
  };
  return (
    <div className="space-y-6">
      <h1 className="text-2xl font-bold text-slate-900">Punitions</h1>
      <div className="flex flex-wrap items-end justify-between gap-3">
        <div className="w-full max-w-sm">
          <ClassCourseSelector classroomId={classroomId} onClassroomChange={setClassroomId} />
        </div>
        {classroomId && membershipId && (
          <Button onClick={() => setEditing(null)}>
            <Plus /> Nouvelle punition
          </Button>
        )}
      </div>
      {classroomId &&
        (list.isLoading ? (
          <TeacherSkeleton className="h-20" count={2} />
        ) : (list.data ?? []).length === 0 ? (
          <p className="text-sm text-slate-500">Aucune punition enregistrée pour cette classe</p>
        ) : (
          <div className="space-y-3">
            {list.data!.map((p) => (
              <PunishmentCard key={p.id} p={p} onToggle={() => toggle(p)} onEdit={() => setEditing(p)} onDelete={() => remove(p)} />
            ))}
          </div>
        ))}
      {classroomId && membershipId && <PunishmentDialog classroomId={classroomId} membershipId={membershipId} editing={editing} onClose={() => setEditing(undefined)} />}
    </div>
  );
}
