import { Link } from 'react-router';
import { ArrowLeft } from 'lucide-react';
import { Badge } from '@/shared/ui';
import { hhmm } from '../teacherRules';
import type { ClassSession } from '../sessions.types';

export function SessionHeader({ session, offline, backTo }: { session: ClassSession; offline: boolean; backTo: string }) {
  const classroom = session.classroom?.fullName || session.classroom?.name || '';
  return (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div className="flex items-start gap-3">
        <Link to={backTo} aria-label="Retour à l'emploi du temps" className="mt-1 rounded-md p-1 text-slate-500 hover:bg-slate-100">
          <ArrowLeft className="h-5 w-5" aria-hidden />
        </Link>
        <div>
          <h2 className="text-xl font-bold text-slate-900">{session.course?.name || 'Cours'}</h2>
          <p className="text-sm text-slate-500">
            {classroom} • {hhmm(session.scheduledStartTime)} - {hhmm(session.scheduledEndTime)}
          </p>
        </div>
      </div>
      <div className="flex gap-2">
        {offline && <Badge variant="warning">Hors-ligne</Badge>}
        {session.status === 'completed' ? <Badge variant="success">Terminé</Badge> : <Badge variant="info">En cours</Badge>}
      </div>
    </div>
  );
}
