import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { usePageTitle } from '@/core/navigation';
import { Badge } from '@/shared/ui';
import { teacherRequestsQuery } from './requests.queries';
import { useTeacherWeek } from './useTeacherWeek';
import { useWithdraw } from './useWithdraw';
import { TeacherRequestsFrame } from './TeacherRequestsFrame';
import { RequestCard } from './RequestCard';
import { ExtraSessionDialog, extraSessionForm } from './ExtraSessionDialog';
import type { ExtraSessionRequest } from './requests.types';

/** The teacher's make-up lessons and tutorials: file, edit and withdraw while pending. */
export function TeacherExtraSessionsPage() {
  usePageTitle('Séances supplémentaires');
  const { membershipId, slots, isLoading } = useTeacherWeek();
  const list = useQuery(teacherRequestsQuery('extra', membershipId));
  const [editing, setEditing] = useState<ExtraSessionRequest | null | undefined>(undefined);
  const [form, setForm] = useState(() => extraSessionForm(null));
  const withdraw = useWithdraw('extra', membershipId ?? '', { done: 'Demande annulée', failed: "Erreur lors de l'annulation" });
  const open = (request: ExtraSessionRequest | null) => {
    setForm(extraSessionForm(request));
    setEditing(request);
  };
  const items = (list.data ?? []) as ExtraSessionRequest[];
  return (
    <>
      <TeacherRequestsFrame
        newLabel="Nouvelle demande"
        onNew={() => open(null)}
        loading={isLoading || list.isLoading}
        empty="Aucune demande de séance supplémentaire"
        count={items.length}
      >
        {items.map((r) => (
          <RequestCard
            key={r.id}
            request={r}
            date={r.proposedDate}
            badges={<Badge variant="info">{r.typeLabel}</Badge>}
            commentLabel="Commentaire admin :"
            withdrawLabel="Annuler"
            onEdit={() => open(r)}
            onWithdraw={() => withdraw(r.id, `Annuler cette demande de ${r.typeLabel.toLowerCase()} ?`)}
          />
        ))}
      </TeacherRequestsFrame>
      {membershipId && (
        <ExtraSessionDialog membershipId={membershipId} slots={slots} editing={editing} form={form} onFormChange={setForm} onClose={() => setEditing(undefined)} />
      )}
    </>
  );
}
