import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { CalendarPlus, CalendarX } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { RefreshButton } from '@/shared/list';
import { requestKeys } from './requests.queries';
import { KIND_TEXTS } from './requestRules';
import { RequestsTable } from './RequestsTable';
import { DecisionDialog, type Decision } from './DecisionDialog';
import type { RequestKind } from './requests.types';

/** The direction's view of one kind of teacher request: the school's list by year and status, and the decisions. */
export function RequestDecisionsView({ kind }: { kind: RequestKind }) {
  const queryClient = useQueryClient();
  const [decision, setDecision] = useState<Decision | null>(null);
  const refresh = (schoolId: string) => void queryClient.invalidateQueries({ queryKey: requestKeys.school(kind, schoolId) });
  return (
    <DirectionPageFrame
      label={KIND_TEXTS[kind].title}
      icon={kind === 'extra' ? CalendarPlus : CalendarX}
      deniedText="Vous n'avez pas acces a cette page."
      onSchoolChange={refresh}
      actions={({ schoolId }) => <RefreshButton onClick={() => refresh(schoolId)} />}
    >
      {({ schoolId, yearId }) => (
        <>
          <RequestsTable kind={kind} schoolId={schoolId} yearId={yearId} onDecide={setDecision} />
          <DecisionDialog kind={kind} schoolId={schoolId} decision={decision} onClose={() => setDecision(null)} />
        </>
      )}
    </DirectionPageFrame>
  );
}
