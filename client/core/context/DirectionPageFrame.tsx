import type { LucideIcon } from 'lucide-react';
import { Building2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { OfflineUnavailable } from '@/core/offline/OfflineNotice';
import { Alert, cn, Skeleton } from '@/shared/ui';
import { SchoolSelector } from './SchoolSelector';
import { useAcademicYear } from './academicYears.queries';
import { useSelectedSchool } from './useSelectedSchool';
import { YearSelect } from './YearSelect';
import type { AcademicYear, DirectorDashboardAnswer, School } from './types';

export interface DirectionContext {
  schoolId: string;
  school: School;
  dashboard: DirectorDashboardAnswer;
  /** The view's year (none when the list is empty or the frame has no year picker). */
  year: AcademicYear | undefined;
  yearId: string | undefined;
  years: AcademicYear[];
  setYearId: (id: string) => void;
  hasMultipleSchools: boolean;
  handleSchoolChange: (id: string) => void;
}

export interface DirectionPageFrameProps {
  /** Small label of the header card, above the school's name. */
  label: string;
  icon?: LucideIcon;
  /** Header colour: the brand blue, or amber for the summer-course screens. */
  tone?: 'brand' | 'amber';
  /** Shows the academic-year picker (default true). */
  withYear?: boolean;
  /** Title of the access alert ("Accès refusé" unless the view says otherwise). */
  deniedTitle?: string;
  /** Text of the access alert when the answer carries no message. */
  deniedText?: string;
  /** Called after the school changed and `director-dashboard` was refreshed: refresh the view's lists. */
  onSchoolChange?: (schoolId: string) => void;
  /** Buttons at the right of the header card. */
  actions?: ReactNode | ((context: DirectionContext) => ReactNode);
  children: (context: DirectionContext) => ReactNode;
}

const tones = {
  brand: { card: 'from-brand to-brand-600 text-white', label: 'text-blue-100', icon: 'bg-white/15 text-white' },
  amber: { card: 'from-amber-500 to-orange-500 text-white', label: 'text-amber-50', icon: 'bg-white/20 text-white' },
} as const;

function FramePlaceholder() {
  return (
    <div className="space-y-4" aria-busy>
      <Skeleton className="h-28 rounded-2xl bg-slate-200/70" />
      <Skeleton className="h-64 rounded-xl bg-slate-200/50" />
    </div>
  );
}

/**
 * The frame of every direction view: the school context (access check, adoption of the dashboard's school,
 * school switch), the view's academic year, and the header card; the view's content gets the context.
 */
export function DirectionPageFrame(props: DirectionPageFrameProps) {
  const { label, icon: Icon = Building2, tone = 'brand', withYear = true, deniedTitle = 'Accès refusé' } = props;
  const selected = useSelectedSchool(props.onSchoolChange);
  const yearState = useAcademicYear();
  const answer = selected.dashboardData;

  if (selected.isLoading && !answer) return <FramePlaceholder />;
  if (selected.isUnreachable) return <OfflineUnavailable />;
  if (selected.isError || !answer || !answer.hasAccess || !answer.school) {
    return (
      <Alert variant="error" title={deniedTitle}>
        {answer?.message || props.deniedText || "Vous n'avez pas accès à cet écran pour cette école."}
      </Alert>
    );
  }

  const context: DirectionContext = {
    schoolId: answer.school.id,
    school: answer.school,
    dashboard: answer,
    year: withYear ? yearState.year : undefined,
    yearId: withYear ? yearState.yearId : undefined,
    years: yearState.years,
    setYearId: yearState.setYearId,
    hasMultipleSchools: selected.hasMultipleSchools,
    handleSchoolChange: selected.handleSchoolChange,
  };
  const style = tones[tone];
  const actions = typeof props.actions === 'function' ? props.actions(context) : props.actions;

  return (
    <div className="space-y-6">
      <header className={cn('rounded-2xl bg-gradient-to-r p-5 shadow-sm sm:p-6', style.card)}>
        <div className="flex flex-wrap items-center justify-between gap-4">
          <div className="flex min-w-0 items-center gap-4">
            <span className={cn('flex size-12 shrink-0 items-center justify-center rounded-xl', style.icon)}>
              <Icon aria-hidden className="size-6" />
            </span>
            <div className="min-w-0">
              <p className={cn('text-xs font-semibold tracking-wider uppercase', style.label)}>{label}</p>
              <h2 className="truncate text-xl font-bold sm:text-2xl">{answer.school.name}</h2>
            </div>
          </div>
          <div className="flex flex-wrap items-center gap-3 text-slate-900">
            <SchoolSelector
              schools={answer.availableSchools}
              selectedId={answer.school.id}
              onChange={selected.handleSchoolChange}
              className="[&>svg]:text-white/80"
            />
            {withYear && yearState.years.length > 0 && (
              <YearSelect years={yearState.years} yearId={yearState.yearId} onChange={yearState.setYearId} className="[&>svg]:text-white/80" />
            )}
            {actions}
          </div>
        </div>
      </header>
      {props.children(context)}
    </div>
  );
}
