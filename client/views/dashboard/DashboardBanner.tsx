import { Building2, CalendarDays } from 'lucide-react';
import type { DirectorDashboardAnswer } from '@/core/context';

export function DashboardBanner({ answer }: { answer: DirectorDashboardAnswer }) {
  const name = [answer.user?.firstname, answer.user?.lastname].filter(Boolean).join(' ');
  return (
    <section className="relative overflow-hidden rounded-2xl bg-gradient-to-r from-brand via-brand-600 to-brand p-6 text-white shadow-sm sm:p-8">
      <div aria-hidden className="absolute -top-16 -right-10 size-56 rounded-full bg-brand-orange/20 blur-2xl" />
      <div className="relative flex flex-wrap items-end justify-between gap-6">
        <div>
          <p className="text-sm text-blue-100">Bienvenue,</p>
          <p className="mt-1 text-2xl font-bold sm:text-3xl">{name}</p>
          {!!answer.membership?.roleLabels?.length && (
            <div className="mt-3 flex flex-wrap gap-2">
              {answer.membership.roleLabels.map((label) => (
                <span key={label} className="rounded-full bg-white/15 px-3 py-1 text-xs font-medium text-white">
                  {label}
                </span>
              ))}
            </div>
          )}
        </div>
        <div className="space-y-2 text-sm">
          {answer.school && (
            <p className="flex items-center gap-2 font-medium">
              <Building2 aria-hidden className="size-4 text-brand-orange" />
              {answer.school.name}
            </p>
          )}
          {answer.academicYear && (
            <p className="flex items-center gap-2 text-blue-100">
              <CalendarDays aria-hidden className="size-4 text-brand-orange" />
              Année {answer.academicYear.label}
            </p>
          )}
        </div>
      </div>
    </section>
  );
}
