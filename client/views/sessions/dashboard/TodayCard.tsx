import { Badge, Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import { ExtraSessionLine } from '../ExtraSessionLine';
import { DAY_NAMES, extrasOfDate, hhmm, slotState, slotsOfDay, type Clock } from '../teacherRules';
import type { TeacherDashboard } from '../sessions.types';

const STATE_BADGE = {
  ongoing: { text: 'En cours', variant: 'success' },
  upcoming: { text: 'A venir', variant: 'info' },
  past: { text: 'Terminé', variant: 'muted' },
} as const;

/** Today's lessons, then today's approved extra sessions. */
export function TodayCard({ answer, clock }: { answer: TeacherDashboard; clock: Clock }) {
  const slots = slotsOfDay(answer.timetable ?? [], clock.day);
  const extras = extrasOfDate(answer.extraSessions ?? [], clock.date);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Emploi du temps - {DAY_NAMES[clock.day - 1] ?? "Aujourd'hui"}</CardTitle>
      </CardHeader>
      <CardContent>
        {slots.length === 0 && extras.length === 0 ? (
          <p className="py-6 text-center text-sm text-slate-500">Aucun cours prévu aujourd&apos;hui.</p>
        ) : (
          <ul className="space-y-2">
            {slots.map((slot) => {
              const badge = STATE_BADGE[slotState(slot, clock)];
              return (
                <li key={slot.id} className="flex items-center justify-between gap-3 rounded-lg border border-slate-200 p-3">
                  <div className="min-w-0">
                    <p className="text-sm font-semibold text-slate-900">
                      {hhmm(slot.startTime)} - {hhmm(slot.endTime)}
                    </p>
                    <p className="truncate text-sm text-slate-700">{slot.course?.name || '—'}</p>
                    <p className="truncate text-xs text-slate-500">{slot.classroom?.name || slot.classroom?.fullName || '—'}</p>
                  </div>
                  <Badge variant={badge.variant}>{badge.text}</Badge>
                </li>
              );
            })}
            {extras.map((extra) => (
              <ExtraSessionLine key={extra.id} extra={extra} withType />
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
