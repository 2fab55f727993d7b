import { useState } from 'react';
import { Badge, Card, CardContent } from '@/shared/ui';
import { countText } from './periodRules';
import type { CompletedSession } from './monitoring.types';

/** One completed session: times, course and class, present + late / total; a click shows the detail. */
export function HistorySessionCard({ session }: { session: CompletedSession }) {
  const [open, setOpen] = useState(false);
  const { present, late, absent, total } = session.attendance;
  return (
    <Card>
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)} className="w-full cursor-pointer text-left">
        <CardContent className="flex flex-wrap items-center justify-between gap-3 py-4">
          <div>
            <p className="text-sm font-semibold text-slate-900">
              {session.scheduledStartTime.slice(0, 5)} - {session.scheduledEndTime.slice(0, 5)} · {session.course?.name}
            </p>
            <p className="text-sm text-slate-600">{session.classroom?.fullName}</p>
          </div>
          <Badge variant="muted">
            {present + late}/{total}
          </Badge>
        </CardContent>
      </button>
      {open && (
        <CardContent className="space-y-2 border-t border-slate-100 pt-3 pb-4 text-sm">
          <p className="flex flex-wrap gap-3">
            <span className="text-emerald-700">{countText(present, 'présent')}</span>
            {late > 0 && <span className="text-amber-700">{countText(late, 'retard')}</span>}
            {absent > 0 && <span className="text-red-700">{countText(absent, 'absent')}</span>}
          </p>
          {session.lessonContent && (
            <div>
              <p className="font-medium text-slate-800">Notions abordées</p>
              <p className="whitespace-pre-line text-slate-600">{session.lessonContent}</p>
            </div>
          )}
        </CardContent>
      )}
    </Card>
  );
}
