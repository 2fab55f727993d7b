import { useState } from 'react';
import { usePageTitle } from '@/core/navigation/titleStore';
import { Badge, Card, CardContent, Tabs, TabsContent, TabsList, TabsTrigger } from '@/shared/ui';
import { ExtraSessionLine } from '../ExtraSessionLine';
import { FailedState } from '../FailedState';
import { Skeleton } from '../Skeleton';
import { useTeacherDashboard } from '../teacher.queries';
import { WEEK_DAYS, extrasOfWeekday, firstTab, slotState, slotsOfDay } from '../teacherRules';
import { useClock } from '../useClock';
import { SlotLine } from './SlotLine';

/** The teacher's week, Monday to Saturday, from which today's lessons are started. */
export function TeacherTimetablePage() {
  usePageTitle('Emploi du temps');
  const { data: answer, isLoading } = useTeacherDashboard();
  const clock = useClock();
  const [tab, setTab] = useState(() => String(firstTab(clock)));

  if (isLoading && !answer) return <Skeleton className="h-16" count={4} />;
  if (!answer) return <FailedState title="Erreur" text="Impossible de charger l'emploi du temps." />;

  const timetable = answer.timetable ?? [];
  const extras = answer.extraSessions ?? [];
  return (
    <Tabs value={tab} onValueChange={setTab} className="space-y-4">
      <TabsList className="flex w-full flex-wrap">
        {WEEK_DAYS.map(({ day, label, short }) => {
          const count = slotsOfDay(timetable, day).length + extrasOfWeekday(extras, day).length;
          return (
            <TabsTrigger key={day} value={String(day)} className="flex-1 gap-2">
              <span className="hidden sm:inline">{label}</span>
              <span className="sm:hidden">{short}</span>
              {count > 0 && <Badge variant="muted">{count}</Badge>}
            </TabsTrigger>
          );
        })}
      </TabsList>
      {WEEK_DAYS.map(({ day, label }) => {
        const slots = slotsOfDay(timetable, day);
        const dayExtras = extrasOfWeekday(extras, day);
        return (
          <TabsContent key={day} value={String(day)}>
            <Card>
              <CardContent className="p-4">
                {slots.length === 0 && dayExtras.length === 0 ? (
                  <p className="py-8 text-center text-sm text-slate-500">Aucun cours prévu le {label.toLowerCase()}.</p>
                ) : (
                  <ul className="space-y-2">
                    {slots.map((slot) => (
                      <SlotLine key={slot.id} slot={slot} state={slotState(slot, clock)} isToday={day === clock.day} today={clock.date} />
                    ))}
                    {dayExtras.map((extra) => (
                      <ExtraSessionLine key={extra.id} extra={extra} />
                    ))}
                  </ul>
                )}
              </CardContent>
            </Card>
          </TabsContent>
        );
      })}
    </Tabs>
  );
}

export default TeacherTimetablePage;
