import { Clock, GraduationCap, Users } from 'lucide-react';
import { SchoolSelector, type DirectorDashboardAnswer } from '@/core/context';
import { StatCard } from '@/shared/StatCard';
import { Alert, Skeleton, Skeletons } from '@/shared/ui';

export function DashboardPlaceholders() {
  return (
    <div className="space-y-6" aria-busy>
      <Skeleton className="h-36 rounded-2xl bg-slate-200/70" />
      <div className="grid gap-4 sm:grid-cols-3">
        <Skeletons count={3} className="h-28 rounded-xl bg-slate-200/60" />
      </div>
      <Skeleton className="h-56 rounded-xl bg-slate-200/50" />
      <Skeleton className="h-56 rounded-xl bg-slate-200/50" />
    </div>
  );
}

export function DashboardAlert({ answer, failed }: { answer: DirectorDashboardAnswer | undefined; failed: boolean }) {
  if (failed) {
    return (
      <Alert variant="error" title="Erreur">
        Impossible de charger le tableau de bord. Veuillez réessayer.
      </Alert>
    );
  }
  return (
    <Alert variant="error" title="Accès refusé">
      {answer?.message || "Vous n'avez pas accès à ce tableau de bord."}
    </Alert>
  );
}

export function SchoolStrip({ answer, onChange }: { answer: DirectorDashboardAnswer; onChange: (id: string) => void }) {
  const schools = answer.availableSchools ?? [];
  if (schools.length <= 1) return null;
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-slate-200 bg-white px-5 py-3 shadow-sm">
      <p className="text-sm text-slate-600">
        Vous avez accès à <span className="font-semibold text-brand">{schools.length}</span> écoles
      </p>
      <SchoolSelector schools={schools} selectedId={answer.school?.id} onChange={onChange} />
    </div>
  );
}

export function DashboardCounters({ answer }: { answer: DirectorDashboardAnswer }) {
  const stats = answer.statistics ?? {};
  const pending = stats.pendingRequestsCount ?? 0;
  return (
    <div className="grid gap-4 sm:grid-cols-3">
      <StatCard title="Personnel total" value={stats.totalStaff ?? 0} icon={Users} color="blue" />
      <StatCard title="Enseignants" value={stats.teacherCount ?? 0} icon={GraduationCap} color="green" />
      <StatCard
        title="Demandes en attente"
        value={pending}
        icon={Clock}
        color="amber"
        subtitle={pending > 0 ? 'Actions requises' : undefined}
        subtitleColor="amber"
      />
    </div>
  );
}
