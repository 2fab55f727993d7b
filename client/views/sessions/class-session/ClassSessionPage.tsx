import { useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { usePageTitle } from '@/core/navigation/titleStore';
import { useNetworkStatus } from '@/core/offline';
import { schoolToday } from '@/shared/format';
import { Alert, Button } from '@/shared/ui';
import { Skeleton } from '../Skeleton';
import { NO_ROSTER_TEXT } from '../openSession';
import { canClose, type SessionParams } from '../sessionRules';
import { NotesCard } from './NotesCard';
import { ProgramCard } from './ProgramCard';
import { RollCallCard } from './RollCallCard';
import { SessionHeader } from './SessionHeader';
import { TimeFields } from './TimeFields';
import { timetablePathOf, useClassSession } from './useClassSession';

const PARAM_NAMES = ['timetableId', 'classroomId', 'courseId', 'courseName', 'classroomName', 'startTime', 'endTime', 'sessionId'] as const;

/** The address parameters, read once: the view runs the session it was opened for. */
function useSessionParams(): SessionParams {
  const [search] = useSearchParams();
  const [params] = useState<SessionParams>(() => {
    const read = Object.fromEntries(PARAM_NAMES.map((name) => [name, search.get(name) ?? ''])) as Omit<SessionParams, 'date' | 'summerCourse'>;
    return { ...read, date: search.get('date') || schoolToday(), summerCourse: search.get('summerCourse') === '1' };
  });
  return params;
}

/** One lesson from its start to its close: times, roll call, programme covered and notions taught; works offline. */
export function ClassSessionPage() {
  usePageTitle('Séance de cours');
  const params = useSessionParams();
  // Opened without naming a lesson (an old bookmark, an address typed by hand): nothing to ask the server.
  if (!params.timetableId && !params.sessionId)
    return (
      <Alert variant="warning" title="Aucune séance choisie">
        Ouvrez une séance depuis votre{' '}
        <Link className="underline" to="/enseignant/emploi-du-temps">
          emploi du temps
        </Link>
        .
      </Alert>
    );
  return <ClassSessionView params={params} />;
}

function ClassSessionView({ params }: { params: SessionParams }) {
  const { isOnline } = useNetworkStatus();
  const { phase, working, closing, setNotes, setTime, mark, setLateTime, close } = useClassSession(params);

  if (phase.kind === 'loading') return <Skeleton className="h-24" count={4} />;
  if (phase.kind === 'failed')
    return (
      <Alert variant="error" title="Erreur">
        {phase.message}
      </Alert>
    );
  if (phase.kind === 'no-roster' || !working) return <Alert variant="warning">{NO_ROSTER_TEXT}</Alert>;

  const { session, draft, mode } = working;
  const completed = session.status === 'completed';
  const courseId = session.course?.id || params.courseId;
  const classroomId = session.classroomId || params.classroomId;
  return (
    <div className="space-y-4">
      <SessionHeader session={session} offline={mode === 'offline' || !isOnline} backTo={timetablePathOf(params.summerCourse)} />
      <TimeFields arrival={draft.arrival} departure={draft.departure} locked={session.startTimeLocked} disabled={completed} onChange={setTime} />
      <RollCallCard attendances={draft.attendances} disabled={completed} onMark={mark} onLateTime={setLateTime} />
      {mode === 'online' && courseId && classroomId && (
        <ProgramCard sessionId={session.id} classroomId={classroomId} courseId={courseId} completed={completed} />
      )}
      <NotesCard notes={draft.notes} disabled={completed} onChange={setNotes} />
      {!completed && (
        <div className="flex justify-end">
          <Button size="lg" disabled={!canClose(draft) || closing} onClick={() => void close()}>
            {closing ? 'Finalisation...' : 'Terminer le cours'}
          </Button>
        </div>
      )}
    </div>
  );
}

export default ClassSessionPage;
