import { useEffect, useState } from 'react';
import { Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Label, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { errorText } from '@/shared/list';
import { useRejectApplication } from './teacher-applications.queries';
import type { TeacherApplication } from './teacher.types';

interface Props {
  schoolId: string;
  application: TeacherApplication | null;
  onClose: () => void;
  onDone: () => void;
}

export function RejectApplicationDialog({ schoolId, application, onClose, onDone }: Props) {
  const [reason, setReason] = useState('');
  useEffect(() => setReason(''), [application]);
  const reject = useRejectApplication(schoolId, {
    onSuccess: () => {
      toast.success('Candidature rejetée', { description: 'Le candidat a été notifié par email.' });
      onClose();
      onDone();
    },
    onError: (failure) => toast.error('Erreur', { description: errorText(failure, 'Impossible de rejeter la candidature.') }),
  });
  if (!application) return null;
  const busy = reject.isPending;
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Rejeter la candidature</DialogTitle>
          <DialogDescription>
            Vous êtes sur le point de rejeter la candidature de {application.fullname}. Le candidat sera notifié par email.
          </DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-1.5">
          <Label htmlFor="reject-reason">Motif du rejet (optionnel)</Label>
          <Textarea
            id="reject-reason"
            rows={4}
            placeholder="Indiquez la raison du rejet (sera communiquée au candidat)..."
            value={reason}
            onChange={(e) => setReason(e.target.value)}
          />
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            Annuler
          </Button>
          <Button variant="destructive" disabled={busy} onClick={() => reject.mutate({ id: application.id, reason: reason.trim() || undefined })}>
            {busy ? 'Rejet...' : 'Rejeter la candidature'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
