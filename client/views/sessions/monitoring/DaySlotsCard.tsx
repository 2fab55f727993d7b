import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/shared/ui';
import type { TimetableEntry } from '@/views/pedagogy';
import { teacherTimetablesQuery } from './monitoring.queries';
import { weekdayOf } from './periodRules';
import { StartOnBehalfDialog, slotText } from './StartOnBehalfDialog';
import type { MonitoredSession } from './monitoring.types';

const STATUS_BADGE: Record<string, { label: string; variant: 'success' | 'muted' | 'info' }> = {
  completed: { label: 'Terminé', variant: 'success' },
  cancelled: { label: 'Annulé', variant: 'muted' },
  in_progress: { label: 'En cours', variant: 'info' },
};

/** The chosen teacher's slots of the anchor day: each started one shows its status, the others can start. */
export function DaySlotsCard({ schoolId, membershipId, day, sessions }: { schoolId: string; membershipId: string; day: string; sessions: MonitoredSession[] }) {
  const slots = useQuery(teacherTimetablesQuery(membershipId));
  const [starting, setStarting] = useState<TimetableEntry | null>(null);
  const weekday = weekdayOf(day);
  const today = (slots.data ?? []).filter((s) => s.dayOfWeek === weekday).sort((a, b) => a.startTime.localeCompare(b.startTime));
  return (
    <Card>
      <CardHeader>
        <CardTitle>Créneaux du jour</CardTitle>
        <CardDescription>Démarrez une séance pour l&apos;enseignant venu sans son téléphone.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-2">
        {!slots.isLoading && today.length === 0 && <p className="text-sm text-slate-500">Aucun créneau planifié ce jour pour cet enseignant.</p>}
        {today.map((slot) => {
          const session = sessions.find((s) => s.timetableId === slot.id);
          const badge = session && (STATUS_BADGE[session.status] ?? STATUS_BADGE.in_progress);
          return (
            <div key={slot.id} data-testid="day-slot" className="flex items-center justify-between gap-3 rounded-lg border border-slate-200 p-3">
              <span className="text-sm">{slotText(slot)}</span>
              {badge ? (
                <Badge variant={badge.variant}>{badge.label}</Badge>
              ) : (
                <Button size="sm" onClick={() => setStarting(slot)}>
                  Démarrer
                </Button>
              )}
            </div>
          );
        })}
      </CardContent>
      <StartOnBehalfDialog schoolId={schoolId} slot={starting} day={day} onClose={() => setStarting(null)} />
    </Card>
  );
}
