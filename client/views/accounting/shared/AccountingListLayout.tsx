import type { LucideIcon } from 'lucide-react';
import { ArrowLeft, ChevronLeft, ChevronRight, Search } from 'lucide-react';
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { Link } from 'react-router';
import { SchoolSelector, type useSelectedSchool } from '@/core/context';
import { OfflineUnavailable } from '@/core/offline';
import { money } from '@/shared/list';
import { Alert, Button, Card, CardContent, CardHeader, CardTitle, Input, Skeleton, cn } from '@/shared/ui';

export type AccountingSchool = ReturnType<typeof useSelectedSchool>;

export interface AccountingListLayoutProps {
  /** The school context of the screen (`useSelectedSchool`, whose change handler returns the list to page 1). */
  school: AccountingSchool;
  title: string;
  subtitle: string;
  backTo?: string;
  backLabel?: string;
  /** The create button (disabled by the layout until a school is known). */
  action?: (schoolId: string | null) => ReactNode;
  children: (schoolId: string) => ReactNode;
}

/**
 * The page of an accounting list: the header card (back link, subtitle, title, school selector, create
 * button), then the screen's tiles, month strip and list once the school is known.
 */
export function AccountingListLayout(props: AccountingListLayoutProps) {
  const { school, title, subtitle, backTo = '/comptabilite-avancee', backLabel = 'Retour à la comptabilité avancée' } = props;
  const answer = school.dashboardData;
  const schoolId = school.schoolId;
  let body: ReactNode;
  if (school.isLoading && !answer) body = <Skeleton className="h-64 rounded-xl bg-slate-200/50" />;
  else if (school.isUnreachable) body = <OfflineUnavailable />;
  else if (!schoolId)
    body = (
      <Alert variant="error" title="Accès refusé">
        {answer?.message || "Vous n'avez pas accès à cet écran pour cette école."}
      </Alert>
    );
  else body = props.children(schoolId);

  return (
    <div className="space-y-6">
      <Card className="p-5 sm:p-6">
        <Link to={backTo} className="inline-flex items-center gap-1.5 text-sm font-medium text-slate-500 hover:text-brand">
          <ArrowLeft aria-hidden className="size-4" />
          {backLabel}
        </Link>
        <div className="mt-3 flex flex-wrap items-end justify-between gap-4">
          <div className="min-w-0">
            <p className="text-sm text-slate-500">{subtitle}</p>
            <h1 className="text-2xl font-bold text-slate-900">{title}</h1>
          </div>
          <div className="flex flex-wrap items-center gap-3">
            <SchoolSelector schools={answer?.availableSchools} selectedId={schoolId} onChange={school.handleSchoolChange} />
            {props.action?.(schoolId)}
          </div>
        </div>
      </Card>
      {body}
    </div>
  );
}

export interface SummaryTile {
  title: string;
  icon: LucideIcon;
  /** A figure, or any content (badges). */
  value: ReactNode;
  /** Colour of the figure (e.g. red for a negative balance). */
  tone?: 'brand' | 'red' | 'green';
}

const toneClass = { brand: 'text-brand', red: 'text-red-600', green: 'text-emerald-600' } as const;

/** The three summary tiles above a list. */
export function SummaryTiles({ tiles }: { tiles: SummaryTile[] }) {
  return (
    <div className="grid gap-4 md:grid-cols-3">
      {tiles.map(({ title, icon: Icon, value, tone = 'brand' }) => (
        <Card key={title} className="flex items-start justify-between gap-4 p-5" data-testid="summary-tile">
          <div className="min-w-0">
            <p className="text-sm font-medium text-slate-500">{title}</p>
            <div className={cn('mt-2', typeof value === 'string' || typeof value === 'number' ? `text-2xl font-bold tracking-tight ${toneClass[tone]}` : '')}>{value}</div>
          </div>
          <span className="flex size-11 shrink-0 items-center justify-center rounded-full bg-brand-50">
            <Icon aria-hidden className="size-5 text-brand" />
          </span>
        </Card>
      ))}
    </div>
  );
}

/** A figure in francs: "12 500 F". */
export const francs = (value: number | null | undefined) => money(value ?? 0, 'F');

/** A badge "{label} · {total}" per entry of a summary. */
export function TotalBadges({ entries, tint }: { entries: { key: string; label: string; total: number }[]; tint?: (key: string) => string }) {
  if (entries.length === 0) return <span className="text-sm text-slate-400">-</span>;
  return (
    <div className="flex flex-wrap gap-1.5">
      {entries.map((e) => (
        <span key={e.key} className={cn('rounded-full px-2.5 py-0.5 text-xs font-semibold', tint?.(e.key) ?? 'bg-slate-100 text-slate-700')}>
          {e.label} · {francs(e.total)}
        </span>
      ))}
    </div>
  );
}

export interface MonthTotal {
  key: string;
  label: string;
  total: number;
  count: number;
}

/** One tile per month (label, total, count); nothing while loading or when there is no month. */
export function MonthStrip({ title, months, countLabel, loading }: { title: string; months: MonthTotal[] | undefined; countLabel: (count: number) => string; loading?: boolean }) {
  if (loading || !months || months.length === 0) return null;
  return (
    <section aria-label={title}>
      <h2 className="mb-2 text-sm font-semibold text-slate-700">{title}</h2>
      <div className="flex gap-3 overflow-x-auto pb-1">
        {months.map((m) => (
          <div key={m.key} className="min-w-36 rounded-xl border border-slate-200 bg-white px-4 py-3" data-testid="month-tile">
            <p className="text-xs font-medium text-slate-500 capitalize">{m.label}</p>
            <p className="mt-1 font-semibold text-slate-900 tabular-nums">{francs(m.total)}</p>
            <p className="text-xs text-slate-500">{countLabel(m.count)}</p>
          </div>
        ))}
      </div>
    </section>
  );
}

/** "{n} pièce" / "{n} pièces". */
export const plural = (n: number, word: string) => `${n} ${word}${n > 1 ? 's' : ''}`;

/** The search text of a list, applied (trimmed) when its form is submitted. */
export function SubmittedSearch({ value, onSubmit, placeholder }: { value: string; onSubmit: (text: string) => void; placeholder: string }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onSubmit(text.trim());
  };
  return (
    <form role="search" onSubmit={submit} className="relative min-w-56 flex-1">
      <Search aria-hidden className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-slate-400" />
      <Input type="search" aria-label={placeholder} placeholder={placeholder} value={text} onChange={(e) => setText(e.target.value)} className="pl-9" />
    </form>
  );
}

export interface ListView {
  currentPage?: number;
  totalPages?: number;
  totalItems?: number;
}

/** "Page x / y · n {noun}" with "Précédent" / "Suivant", shown when the answer has more than one page. */
export function AccountingPager({ view, noun, onPageChange, disabled }: { view: ListView | undefined; noun: string; onPageChange: (page: number) => void; disabled?: boolean }) {
  const totalPages = view?.totalPages ?? 0;
  if (totalPages <= 1) return null;
  const page = view?.currentPage ?? 1;
  return (
    <nav aria-label="Pagination" className="flex flex-wrap items-center justify-between gap-3 pt-4">
      <p className="text-sm text-slate-600" data-testid="pager-text">
        Page {page} / {totalPages} · {view?.totalItems ?? 0} {noun}
      </p>
      <div className="flex items-center gap-2">
        <Button variant="outline" size="sm" disabled={disabled || page <= 1} onClick={() => onPageChange(page - 1)}>
          <ChevronLeft aria-hidden className="size-4" />
          Précédent
        </Button>
        <Button variant="outline" size="sm" disabled={disabled || page >= totalPages} onClick={() => onPageChange(page + 1)}>
          Suivant
          <ChevronRight aria-hidden className="size-4" />
        </Button>
      </div>
    </nav>
  );
}

/** The detail card: its title, the filters, then the table; the rows are dimmed while another page or filter loads. */
export function ListCard({ title, filters, dimmed, children }: { title: string; filters: ReactNode; dimmed?: boolean; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent>
        <div className="flex flex-wrap items-center gap-3 pb-4">{filters}</div>
        <div className={cn('transition-opacity', dimmed && 'opacity-60')} data-testid="list-rows" aria-busy={dimmed || undefined}>
          {children}
        </div>
      </CardContent>
    </Card>
  );
}
