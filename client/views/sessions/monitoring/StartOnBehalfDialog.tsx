import { useState } from 'react';
import { FormDialog } from '@/shared/list';
import { Alert, Input, Label } from '@/shared/ui';
import { schoolWallClock } from '@/shared/format';
import { toast } from '@/shared/toast';
import type { TimetableEntry } from '@/views/pedagogy';
import { useStartOnBehalf } from './monitoring.queries';
import { validArrival } from './periodRules';

const two = (n: number) => String(n).padStart(2, '0');

/** The school's time now, "HH:MM". */
export function nowHhmm(): string {
  const clock = schoolWallClock(new Date());
  return clock ? `${two(clock.hour)}:${two(clock.minute)}` : '';
}

export function slotText(slot: TimetableEntry, withClass = true): string {
  const base = `${slot.startTime.slice(0, 5)}–${slot.endTime.slice(0, 5)} · ${slot.course?.name || '—'}`;
  return withClass ? `${base} · ${slot.classroom?.fullName ?? ''}` : base;
}

/** The staff start a session for a teacher who came without his phone; his arrival is then locked. */
export function StartOnBehalfDialog({ schoolId, slot, day, onClose }: { schoolId: string; slot: TimetableEntry | null; day: string; onClose: () => void }) {
  const [arrival, setArrival] = useState(nowHhmm);
  const [check, setCheck] = useState<string | null>(null);
  const start = useStartOnBehalf(schoolId);
  return (
    <FormDialog
      open={!!slot}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => {
        setCheck(null);
        setArrival(nowHhmm());
      }}
      title="Démarrer la séance"
      description={slot ? slotText(slot) : undefined}
      submitLabel="Démarrer"
      busyLabel="Démarrage…"
      errorFallback="Impossible de démarrer la séance"
      onSubmit={async () => {
        if (!slot) return;
        if (!validArrival(arrival)) {
          setCheck('Heure d’arrivée invalide (format HH:MM)');
          return false;
        }
        setCheck(null);
        await start.mutateAsync({ timetableId: slot.id, sessionDate: day, teacherArrivalTime: `${day}T${arrival}:00` });
        toast.success('Séance démarrée pour l’enseignant');
      }}
    >
      {check && <Alert variant="error">{check}</Alert>}
      <div className="space-y-1">
        <Label htmlFor="arrival-time">Heure réelle d&apos;arrivée de l&apos;enseignant</Label>
        <Input id="arrival-time" maxLength={5} placeholder="HH:MM" value={arrival} onChange={(e) => setArrival(e.target.value)} />
        <p className="text-xs text-slate-500">Cette heure sera enregistrée comme démarrage et ne pourra plus être modifiée.</p>
      </div>
    </FormDialog>
  );
}
