import { useState } from 'react';
import { Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Spinner } from '@/shared/ui';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { useUpdateMembershipRoles } from './school-team.queries';
import type { RoleOption, StaffMember } from './school-team.service';
import { RolesGroup } from './RolesGroup';
import { editableRoles } from './teamRules';

export function EditRolesDialog({ member, assignable, onClose }: { member: StaffMember | null; assignable: RoleOption[]; onClose: () => void }) {
  const [busy, setBusy] = useState(false);
  return (
    <Dialog open={member !== null} onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent size="md">
        {member && <EditRoles key={member.membershipId} member={member} assignable={assignable} onClose={onClose} setBusy={setBusy} />}
      </DialogContent>
    </Dialog>
  );
}

function EditRoles({ member, assignable, onClose, setBusy }: { member: StaffMember; assignable: RoleOption[]; onClose: () => void; setBusy: (b: boolean) => void }) {
  const [roles, setRoles] = useState(() => editableRoles(member.roles, assignable));
  const update = useUpdateMembershipRoles({
    onMutate: () => setBusy(true),
    onSettled: () => setBusy(false),
    onSuccess: () => {
      toast.success('Rôles mis à jour.');
      onClose();
    },
    onError: (error) => toast.error(errorText(error, 'La mise à jour a échoué.')),
  });
  return (
    <>
      <DialogHeader>
        <DialogTitle>Modifier les rôles</DialogTitle>
        <DialogDescription>{member.user.fullname}</DialogDescription>
      </DialogHeader>
      <DialogBody className="space-y-3">
        <RolesGroup title="Rôles" roles={assignable} value={roles} onChange={setRoles} idPrefix="edit-role" />
        {roles.length === 0 && <p className="text-sm text-amber-700">Sélectionnez au moins un rôle, ou retirez le membre de l'équipe.</p>}
      </DialogBody>
      <DialogFooter>
        <Button variant="outline" onClick={onClose} disabled={update.isPending}>
          Annuler
        </Button>
        <Button disabled={roles.length === 0 || update.isPending} onClick={() => update.mutate({ membershipId: member.membershipId, roles })}>
          {update.isPending && <Spinner />}
          Enregistrer
        </Button>
      </DialogFooter>
    </>
  );
}
