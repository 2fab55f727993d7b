import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { Card, cn } from '@/shared/ui';
import { formatNumber } from '@/shared/format';
import { themeClasses, type ColorTheme } from './colorThemes';

export interface StatCardProps {
  title: string;
  value: number | string | null | undefined;
  icon: LucideIcon;
  color?: ColorTheme;
  subtitle?: ReactNode;
  /** Colour of the subtitle; grey when absent. */
  subtitleColor?: ColorTheme;
  className?: string;
}

/** A counter: small title, large value in the primary colour, round coloured icon, optional subtitle. */
export function StatCard({ title, value, icon: Icon, color = 'blue', subtitle, subtitleColor, className }: StatCardProps) {
  const shown = typeof value === 'number' ? formatNumber(value) : (value ?? 0);
  return (
    <Card className={cn('flex items-start justify-between gap-4 p-5', className)}>
      <div className="min-w-0">
        <p className="text-sm font-medium text-slate-500">{title}</p>
        <p className="mt-2 text-3xl font-bold tracking-tight text-brand">{shown}</p>
        {subtitle && (
          <p className={cn('mt-1 text-xs font-medium', subtitleColor ? themeClasses[subtitleColor].text : 'text-slate-500')}>{subtitle}</p>
        )}
      </div>
      <span className={cn('flex size-12 shrink-0 items-center justify-center rounded-full', themeClasses[color].soft)}>
        <Icon aria-hidden className={cn('size-6', themeClasses[color].text)} />
      </span>
    </Card>
  );
}
