import { Link } from 'react-router';
import { Badge, Button, cn } from '@/shared/ui';
import { hhmm, sessionLink, type SlotState } from '../teacherRules';
import type { TeacherSlot } from '../sessions.types';

/** A slot of the week: today's ongoing one in green with "Gérer", today's coming ones in blue with "Démarrer". */
export function SlotLine({ slot, state, isToday, today }: { slot: TeacherSlot; state: SlotState; isToday: boolean; today: string }) {
  const live = isToday && state !== 'past';
  return (
    <li
      className={cn(
        'flex items-center justify-between gap-3 rounded-lg border p-3',
        isToday && state === 'ongoing' && 'border-emerald-300 bg-emerald-50',
        isToday && state === 'upcoming' && 'border-sky-200 bg-sky-50',
        !live && 'border-slate-200',
      )}
    >
      <div className="min-w-0">
        <p className="text-sm font-semibold text-slate-900">
          {hhmm(slot.startTime)} - {hhmm(slot.endTime)}
        </p>
        <p className="truncate text-sm text-slate-700">{slot.course?.name || '—'}</p>
        <p className="truncate text-xs text-slate-500">{slot.classroom?.fullName || slot.classroom?.name || '—'}</p>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {isToday && state === 'ongoing' && <Badge variant="success">En cours</Badge>}
        {live && (
          <Button asChild size="sm" variant={state === 'ongoing' ? 'primary' : 'outline'}>
            <Link to={sessionLink(slot, today)}>{state === 'ongoing' ? 'Gérer' : 'Démarrer'}</Link>
          </Button>
        )}
      </div>
    </li>
  );
}
