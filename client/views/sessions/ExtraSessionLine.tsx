import { Badge } from '@/shared/ui';
import { hhmm } from './teacherRules';
import type { TeacherExtraSession } from './sessions.types';

/** An approved extra session in a day's list: times, course, class and type, with no action. */
export function ExtraSessionLine({ extra, withType = false }: { extra: TeacherExtraSession; withType?: boolean }) {
  const classroom = extra.classroom?.fullName || '—';
  return (
    <li className="flex items-center justify-between gap-3 rounded-lg border border-slate-200 p-3">
      <div className="min-w-0">
        <p className="text-sm font-semibold text-slate-900">
          {hhmm(extra.startTime)} - {hhmm(extra.endTime)}
        </p>
        <p className="truncate text-sm text-slate-700">{extra.course?.name || '—'}</p>
        <p className="truncate text-xs text-slate-500">{withType ? `${classroom} - ${extra.typeLabel}` : classroom}</p>
      </div>
      <Badge className={extra.type === 'rattrapage' ? 'bg-orange-100 text-orange-800' : 'bg-purple-100 text-purple-800'}>{extra.typeLabel}</Badge>
    </li>
  );
}
