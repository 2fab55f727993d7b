import { useState } from 'react';
import { Link } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { usePageTitle } from '@/core/navigation';
import { useTeacherSchool } from '@/core/context';
import { FailedState, TeacherSkeleton, WEEK_DAYS, useClock } from '@/views/sessions';
import { Badge, Button, Card, CardContent, Tabs, TabsContent, TabsList, TabsTrigger, cn } from '@/shared/ui';
import { teacherSummerCoursesQuery } from './summer.queries';
import { dayText, firstSummerTab, slotTimeStatus, summerSessionLink } from './summerRules';
import type { TeacherSummerSlot } from './summer.types';

export const NO_SUMMER_COURSE = 'Aucun cours de vacances ne vous est attribue pour le moment.';

/** The teacher's summer week, Monday to Saturday. */
export function SummerTimetablePage() {
  usePageTitle('Emploi du temps (Vacances)');
  const { selectedSchoolId } = useTeacherSchool();
  const query = useQuery(teacherSummerCoursesQuery(selectedSchoolId));
  const clock = useClock();
  const [tab, setTab] = useState(() => firstSummerTab(clock.day));

  if (query.isLoading) return <TeacherSkeleton className="h-16" count={4} />;
  if (query.isError || !query.data) return <FailedState title="Erreur" text="Impossible de charger l'emploi du temps des cours de vacances." />;
  const answer = query.data;
  if (!answer.hasSummerCourses || !answer.period)
    return (
      <Card>
        <CardContent className="py-10 text-center text-sm text-slate-600">{NO_SUMMER_COURSE}</CardContent>
      </Card>
    );
  const slotsOf = (day: number) =>
    answer.timetable.filter((s) => s.dayOfWeek === day).sort((a, b) => (a.startTime < b.startTime ? -1 : a.startTime > b.startTime ? 1 : 0));
  return (
    <div className="space-y-4">
      <p className="rounded-lg border border-amber-200 bg-amber-50 px-4 py-2 text-sm text-amber-900">
        Periode : du {dayText(answer.period.startDate)} au {dayText(answer.period.endDate)}
      </p>
      <Tabs value={tab} onValueChange={setTab} className="space-y-4">
        <TabsList className="flex w-full flex-wrap">
          {WEEK_DAYS.map(({ day, label, short }) => {
            const count = slotsOf(day).length;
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
          const slots = slotsOf(day);
          return (
            <TabsContent key={day} value={String(day)}>
              <Card>
                <CardContent className="p-4">
                  {slots.length === 0 ? (
                    <p className="py-8 text-center text-sm text-slate-500">Aucun cours prevu le {label.toLowerCase()}.</p>
                  ) : (
                    <ul className="space-y-2">
                      {slots.map((slot) => (
                        <SlotCard
                          key={slot.id}
                          slot={slot}
                          status={slotTimeStatus(slot, clock.day, clock.time)}
                          isToday={day === clock.day}
                          today={clock.date}
                        />
                      ))}
                    </ul>
                  )}
                </CardContent>
              </Card>
            </TabsContent>
          );
        })}
      </Tabs>
    </div>
  );
}

function SlotCard({ slot, status, isToday, today }: { slot: TeacherSummerSlot; status: string; isToday: boolean; today: string }) {
  const ongoing = isToday && status === 'ongoing';
  const upcoming = isToday && status === 'upcoming';
  return (
    <li
      data-status={status}
      className={cn(
        'flex items-center justify-between rounded-lg border p-3',
        ongoing ? 'border-emerald-300 bg-emerald-50' : upcoming ? 'border-sky-300 bg-sky-50' : 'border-slate-200',
      )}
    >
      <div>
        <p className="font-medium text-slate-900">{slot.course?.name || '—'}</p>
        <p className="text-sm text-slate-600">{slot.classroom?.fullName || slot.classroom?.name || '—'}</p>
      </div>
      <div className="flex items-center gap-2 text-sm tabular-nums text-slate-700">
        {ongoing && <Badge variant="success">En cours</Badge>}
        {slot.startTime.slice(0, 5)} - {slot.endTime.slice(0, 5)}
        {(ongoing || upcoming) && (
          <Button asChild size="sm" variant={ongoing ? 'primary' : 'outline'}>
            <Link to={summerSessionLink(slot, today)}>{ongoing ? 'Gerer' : 'Demarrer'}</Link>
          </Button>
        )}
      </div>
    </li>
  );
}
