import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { usePageTitle } from '@/core/navigation';
import { teacherRequestsQuery } from './requests.queries';
import { useTeacherWeek } from './useTeacherWeek';
import { useWithdraw } from './useWithdraw';
import { TeacherRequestsFrame } from './TeacherRequestsFrame';
import { RequestCard } from './RequestCard';
import { CancellationDialog, cancellationForm } from './CancellationDialog';
import type { SessionCancellationRequest } from './requests.types';

/** The teacher asks the direction to cancel one occurrence of one of his slots. */
export function TeacherSessionCancellationsPage() {
  usePageTitle('Annulations de séances');
  const { membershipId, slots, isLoading } = useTeacherWeek();
  const list = useQuery(teacherRequestsQuery('cancellation', membershipId));
  const [editing, setEditing] = useState<SessionCancellationRequest | null | undefined>(undefined);
  const [form, setForm] = useState(() => cancellationForm(null));
  const withdraw = useWithdraw('cancellation', membershipId ?? '', { done: 'Demande retirée', failed: 'Erreur lors du retrait' });
  const open = (request: SessionCancellationRequest | null) => {
    setForm(cancellationForm(request));
    setEditing(request);
  };
  const items = (list.data ?? []) as SessionCancellationRequest[];
  return (
    <>
      <TeacherRequestsFrame
        newLabel="Demander une annulation"
        onNew={() => open(null)}
        loading={isLoading || list.isLoading}
        empty="Aucune demande d'annulation de séance"
        count={items.length}
      >
        {items.map((r) => (
          <RequestCard
            key={r.id}
            request={r}
            date={r.sessionDate}
            commentLabel="Commentaire du responsable :"
            withdrawLabel="Retirer"
            onEdit={() => open(r)}
            onWithdraw={() => withdraw(r.id, "Retirer cette demande d'annulation ?")}
          />
        ))}
      </TeacherRequestsFrame>
      {membershipId && (
        <CancellationDialog membershipId={membershipId} slots={slots} editing={editing} form={form} onFormChange={setForm} onClose={() => setEditing(undefined)} />
      )}
    </>
  );
}
