import type { LucideIcon } from 'lucide-react';
import { ArrowLeft } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { formatAmount } from '@/shared/format';
import { Card, cn } from '@/shared/ui';

const badgeColors: Record<string, string> = {
  emerald: 'bg-emerald-100 text-emerald-800',
  rose: 'bg-rose-100 text-rose-800',
  amber: 'bg-amber-100 text-amber-800',
  blue: 'bg-blue-100 text-blue-800',
  violet: 'bg-violet-100 text-violet-800',
};

/** A badge in one of the server's colour names; any other name is grey. */
export function ColorBadge({ color, children }: { color?: string | null; children: ReactNode }) {
  return (
    <span className={cn('inline-flex items-center rounded-full px-2 py-0.5 text-xs font-medium', badgeColors[color ?? ''] ?? 'bg-slate-100 text-slate-700')}>
      {children}
    </span>
  );
}

/** The heading of an HR screen: a back link, an icon, the subtitle above the title, and the screen's action. */
export function HrHeader({ back, backLabel = 'Retour', icon: Icon, title, subtitle, action }: {
  back: string;
  backLabel?: string;
  icon: LucideIcon;
  title: string;
  subtitle: string;
  action?: ReactNode;
}) {
  return (
    <Card className="flex flex-wrap items-center justify-between gap-4 p-5">
      <div className="flex min-w-0 items-center gap-4">
        <Link to={back} className="inline-flex items-center gap-1 text-sm text-slate-500 hover:text-slate-900">
          <ArrowLeft aria-hidden className="size-4" />
          {backLabel}
        </Link>
        <span className="flex size-11 shrink-0 items-center justify-center rounded-xl bg-brand/10 text-brand">
          <Icon aria-hidden className="size-5" />
        </span>
        <div className="min-w-0">
          <p className="text-sm text-slate-500">{subtitle}</p>
          <h1 className="truncate text-xl font-bold text-slate-900">{title}</h1>
        </div>
      </div>
      {action}
    </Card>
  );
}

/** A small figure tile; "—" while unknown. */
export function FigureTile({ label, value, money }: { label: string; value: number | null | undefined; money?: boolean }) {
  const shown = value === null || value === undefined ? '—' : money ? formatAmount(value) : String(value);
  return (
    <Card className="p-4">
      <p className="text-sm text-slate-500">{label}</p>
      <p className="mt-1 text-2xl font-bold text-brand">{shown}</p>
    </Card>
  );
}

/** The HR area's hub route. */
export const HR_HUB = '/comptabilite-avancee/rh-payes';
