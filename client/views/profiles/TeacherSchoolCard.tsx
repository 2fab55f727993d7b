import { School as SchoolIcon } from 'lucide-react';
import type { TeacherDashboardAnswer } from '@/core/context';
import { Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import { weeklyHoursText } from './profileRules';

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between gap-4 py-2 text-sm">
      <dt className="text-slate-500">{label}</dt>
      <dd className="text-right font-medium text-slate-900">{value}</dd>
    </div>
  );
}

function Figure({ value, label }: { value: string; label: string }) {
  return (
    <div className="rounded-xl bg-brand-50 px-3 py-3 text-center">
      <p className="text-2xl font-bold text-brand">{value}</p>
      <p className="text-xs text-slate-600">{label}</p>
    </div>
  );
}

/** The teacher's school, year, roles and teaching load. */
export function TeacherSchoolCard({ answer }: { answer: TeacherDashboardAnswer }) {
  if (!answer.school) return null;
  const roleLabels = answer.membership?.roleLabels ?? [];
  const stats = answer.statistics;
  return (
    <Card>
      <CardHeader className="flex-row items-center gap-2">
        <SchoolIcon aria-hidden className="size-5 text-brand" />
        <CardTitle>École</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        <dl className="divide-y divide-slate-100">
          <Row label="Établissement" value={answer.school.name} />
          {answer.academicYear?.label && <Row label="Année scolaire" value={answer.academicYear.label} />}
          {roleLabels.length > 0 && <Row label="Rôle(s)" value={roleLabels.join(', ')} />}
        </dl>
        {stats && (
          <div className="grid grid-cols-3 gap-3">
            <Figure value={String(stats.classroomCount ?? 0)} label="Classes" />
            <Figure value={String(stats.courseCount ?? 0)} label="Matières" />
            <Figure value={weeklyHoursText(stats.totalWeeklyHours)} label="/ semaine" />
          </div>
        )}
      </CardContent>
    </Card>
  );
}
