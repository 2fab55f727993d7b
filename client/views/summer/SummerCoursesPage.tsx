import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useSearchParams } from 'react-router';
import { Sun } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame, type DirectionContext } from '@/core/context';
import { Skeleton, Tabs, TabsContent, TabsList, TabsTrigger } from '@/shared/ui';
import { SummerClassroomsTab } from './SummerClassroomsTab';
import { SummerConfigTab } from './SummerConfigTab';
import { SummerTimetablesTab } from './SummerTimetablesTab';
import { summerKeys, summerPeriodQuery } from './summer.queries';
import { summerTabOf } from './summerRules';

/** The summer period of the year, its classes with their fees, and their timetables. */
export function SummerCoursesPage() {
  usePageTitle('Cours de vacances');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Cours de vacances"
      icon={Sun}
      tone="amber"
      onSchoolChange={() => {
        for (const key of [summerKeys.periods, summerKeys.classroomsAll, summerKeys.timetablesAll])
          void qc.invalidateQueries({ queryKey: key });
      }}
    >
      {(ctx) => <SummerCourses ctx={ctx} />}
    </DirectionPageFrame>
  );
}

function SummerCourses({ ctx }: { ctx: DirectionContext }) {
  const [params, setParams] = useSearchParams();
  const period = useQuery(summerPeriodQuery(ctx.schoolId, ctx.yearId));
  if (!ctx.yearId || period.isLoading) return <Skeleton className="h-64 rounded-xl" />;
  const stored = period.data?.exists ? period.data.period : null;
  const tab = summerTabOf(params.get('tab'), Boolean(stored));
  const choose = (code: string) =>
    setParams(
      (current) => {
        const next = new URLSearchParams(current);
        next.set('tab', code);
        return next;
      },
      { replace: true },
    );
  return (
    <Tabs value={tab} onValueChange={choose}>
      <TabsList>
        <TabsTrigger value="config">Configuration</TabsTrigger>
        {stored && <TabsTrigger value="classrooms">Classes</TabsTrigger>}
        {stored && <TabsTrigger value="timetables">Emplois du temps</TabsTrigger>}
      </TabsList>
      <TabsContent value="config">
        <SummerConfigTab schoolId={ctx.schoolId} yearId={ctx.yearId} period={stored} />
      </TabsContent>
      {stored && tab === 'classrooms' && (
        <TabsContent value="classrooms">
          <SummerClassroomsTab schoolId={ctx.schoolId} period={stored} />
        </TabsContent>
      )}
      {stored && tab === 'timetables' && (
        <TabsContent value="timetables">
          <SummerTimetablesTab schoolId={ctx.schoolId} period={stored} />
        </TabsContent>
      )}
    </Tabs>
  );
}
