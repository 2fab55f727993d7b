import { useState } from 'react';
import { FormDialog } from '@/shared/list';
import { Label, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { useDecideRequest } from './requests.queries';
import { formatRequestDate, hhmm, KIND_TEXTS } from './requestRules';
import type { ExtraSessionRequest, RequestKind, SessionCancellationRequest, TeacherRequest } from './requests.types';

export interface Decision {
  request: TeacherRequest;
  approve: boolean;
}

/** What the request is about: "Rattrapage — Maths (6e A)" / "Maths (6e A)", then its date and times. */
function Summary({ kind, request }: { kind: RequestKind; request: TeacherRequest }) {
  const extra = kind === 'extra' ? (request as ExtraSessionRequest) : null;
  const date = extra ? extra.proposedDate : (request as SessionCancellationRequest).sessionDate;
  const start = hhmm(request.startTime ?? ''), end = hhmm(request.endTime ?? '');
  return (
    <div className="rounded-lg bg-slate-50 p-3 text-sm text-slate-700">
      <p>
        {extra && (
          <>
            <strong>{extra.typeLabel}</strong> —{' '}
          </>
        )}
        {request.course?.name} ({request.classroom?.fullName})
      </p>
      <p>
        Le {formatRequestDate(date)}
        {start && end ? ` de ${start} à ${end}` : ''}
      </p>
    </div>
  );
}

/** Approve (optional comment) or reject (reason required) one pending request. */
export function DecisionDialog({ kind, schoolId, decision, onClose }: { kind: RequestKind; schoolId: string; decision: Decision | null; onClose: () => void }) {
  const texts = KIND_TEXTS[kind];
  const [comment, setComment] = useState('');
  const decide = useDecideRequest(kind, schoolId);
  const approve = decision?.approve ?? true;
  return (
    <FormDialog
      open={!!decision}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setComment('')}
      title={approve ? texts.approveTitle : texts.rejectTitle}
      submitLabel={approve ? texts.approveSubmit : 'Confirmer le rejet'}
      busyLabel={approve ? texts.approveBusy : 'Rejet...'}
      errorFallback={approve ? texts.approveFailed : 'Erreur lors du rejet'}
      submitDisabled={!approve && !comment.trim()}
      destructive={!approve}
      onSubmit={async () => {
        if (!decision) return;
        await decide.mutateAsync({ requestId: decision.request.id, approve, comment });
        toast.success(approve ? texts.approveDone : texts.rejectDone);
      }}
    >
      {decision && <Summary kind={kind} request={decision.request} />}
      {approve && kind === 'cancellation' && (
        <p className="text-sm text-slate-600">La séance sera annulée et les parents des élèves seront notifiés (in-app + email).</p>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="decision-comment">{approve ? 'Commentaire (optionnel)' : 'Motif du rejet *'}</Label>
        <Textarea
          id="decision-comment"
          value={comment}
          onChange={(e) => setComment(e.target.value)}
          placeholder={approve ? "Commentaire pour l'enseignant..." : 'Indiquez le motif du rejet...'}
        />
      </div>
    </FormDialog>
  );
}
