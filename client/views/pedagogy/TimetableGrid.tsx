import { forwardRef, useMemo } from 'react';
import { Tooltip, cn } from '@/shared/ui';
import type { TimetableEntry } from './timetable.types';
import {
  GRID_DAYS,
  GRID_HEIGHT,
  GRID_MIN_WIDTH,
  HOUR_LABELS,
  courseColor,
  layoutDay,
  slotLines,
  slotTooltipLines,
  verticalPlacement,
  type CourseColor,
} from './timetableLayout';

const colorClasses: Record<CourseColor, string> = {
  blue: 'border-blue-300 bg-blue-100 text-blue-900',
  green: 'border-green-300 bg-green-100 text-green-900',
  yellow: 'border-yellow-300 bg-yellow-100 text-yellow-900',
  purple: 'border-purple-300 bg-purple-100 text-purple-900',
  pink: 'border-pink-300 bg-pink-100 text-pink-900',
  indigo: 'border-indigo-300 bg-indigo-100 text-indigo-900',
  orange: 'border-orange-300 bg-orange-100 text-orange-900',
  teal: 'border-teal-300 bg-teal-100 text-teal-900',
  grey: 'border-slate-300 bg-slate-100 text-slate-700',
};

export interface TimetableGridProps {
  entries: TimetableEntry[];
  /** Shown above the grid as "Emploi du temps - {title}". */
  title?: string;
  className?: string;
}

function SlotBlock({ entry, column, columns }: { entry: TimetableEntry; column: number; columns: number }) {
  const { top, height } = verticalPlacement(entry.startTime, entry.endTime);
  const color = courseColor(entry.course?.name);
  const [course, ...rest] = slotLines(entry);
  return (
    <Tooltip content={<div className="whitespace-pre-line">{slotTooltipLines(entry).join('\n')}</div>}>
      <div
        data-testid="timetable-slot"
        data-color={color}
        data-column={column}
        data-columns={columns}
        className={cn('absolute overflow-hidden rounded-md border px-1.5 py-1 text-[11px] leading-tight shadow-sm', colorClasses[color])}
        style={{
          top,
          height,
          width: `calc(${100 / columns}% - 4px)`,
          left: `calc(${(column * 100) / columns}% + 2px)`,
        }}
      >
        <p className="truncate font-semibold">{course}</p>
        {rest.map((line, i) => (
          <p key={i} className="truncate opacity-90">
            {line}
          </p>
        ))}
      </div>
    </Tooltip>
  );
}

/**
 * The week grid of a timetable: Monday to Saturday from 07:00 to 19:00, overlapping slots side by side, each
 * course in its own colour. The forwarded element is the drawn surface (title included).
 */
export const TimetableGrid = forwardRef<HTMLDivElement, TimetableGridProps>(function TimetableGrid({ entries, title, className }, ref) {
  const byDay = useMemo(
    () => GRID_DAYS.map(({ day }) => layoutDay(entries.filter((e) => Number(e.dayOfWeek) === day))),
    [entries],
  );
  return (
    <div className={cn('overflow-x-auto', className)}>
      <div ref={ref} className="bg-white p-3" style={{ minWidth: GRID_MIN_WIDTH }}>
        {title && <h3 className="mb-3 text-center text-base font-semibold text-slate-900">Emploi du temps - {title}</h3>}
        <div className="overflow-hidden rounded-lg border border-slate-200">
          <div className="grid grid-cols-[64px_repeat(6,minmax(0,1fr))] border-b border-slate-200 bg-slate-50 text-xs font-semibold text-slate-600">
            <div className="px-2 py-2 text-center">Heure</div>
            {GRID_DAYS.map((d) => (
              <div key={d.day} className="border-l border-slate-200 px-2 py-2 text-center">
                <span className="hidden lg:inline">{d.label}</span>
                <span className="lg:hidden">{d.short}</span>
              </div>
            ))}
          </div>
          <div className="py-2">
            <div className="relative grid grid-cols-[64px_repeat(6,minmax(0,1fr))]" style={{ height: GRID_HEIGHT }}>
              {HOUR_LABELS.map((label, i) => (
                <div key={label} className="pointer-events-none absolute inset-x-0" style={{ top: (i / 12) * GRID_HEIGHT }}>
                  <div className="ml-16 border-t border-dashed border-slate-200" />
                  <span className="absolute left-0 w-16 -translate-y-1/2 text-center text-[11px] text-slate-500 tabular-nums">{label}</span>
                </div>
              ))}
              <div />
              {byDay.map((placed, i) => (
                <div key={GRID_DAYS[i].day} className="relative border-l border-slate-200" data-testid={`timetable-day-${GRID_DAYS[i].day}`}>
                  {placed.map(({ entry, column, columns }) => (
                    <SlotBlock key={entry.id} entry={entry} column={column} columns={columns} />
                  ))}
                </div>
              ))}
            </div>
          </div>
        </div>
      </div>
    </div>
  );
});
