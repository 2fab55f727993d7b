import type { LucideIcon } from 'lucide-react';
import { ArrowRight } from 'lucide-react';
import { Link } from 'react-router';
import { Badge, cn } from '@/shared/ui';
import { themeClasses, type ColorTheme } from './colorThemes';

export interface ModuleCard {
  title: string;
  description: string;
  icon: LucideIcon;
  color: ColorTheme;
  /** Target route; a card without one, or marked unavailable, is dimmed and tagged "Bientôt". */
  to?: string;
  unavailable?: boolean;
}

function CardBody({ card, available }: { card: ModuleCard; available: boolean }) {
  const theme = themeClasses[card.color];
  const Icon = card.icon;
  return (
    <>
      <div className="flex items-start justify-between gap-3">
        <span className={cn('flex size-11 items-center justify-center rounded-xl', theme.soft)}>
          <Icon aria-hidden className={cn('size-5', theme.text)} />
        </span>
        {available ? (
          <ArrowRight aria-hidden className="size-4 text-slate-300 transition-transform group-hover:translate-x-0.5 group-hover:text-slate-500" />
        ) : (
          <Badge variant="muted">Bientôt</Badge>
        )}
      </div>
      <h3 className="mt-4 font-semibold text-slate-900">{card.title}</h3>
      <p className="mt-1 text-sm text-slate-500">{card.description}</p>
    </>
  );
}

/** Module cards: a responsive grid of links, each in one of the colour themes. */
export function ModuleCardGrid({ cards, className }: { cards: ModuleCard[]; className?: string }) {
  return (
    <div className={cn('grid gap-4 sm:grid-cols-2 xl:grid-cols-3', className)}>
      {cards.map((card) => {
        const available = !!card.to && !card.unavailable;
        const base = 'group block rounded-xl border border-slate-200 bg-white p-5 shadow-sm';
        return available ? (
          <Link key={card.title} to={card.to!} className={cn(base, 'transition hover:-translate-y-0.5 hover:shadow-md', themeClasses[card.color].border)}>
            <CardBody card={card} available />
          </Link>
        ) : (
          <div key={card.title} aria-disabled className={cn(base, 'cursor-not-allowed opacity-60')}>
            <CardBody card={card} available={false} />
          </div>
        );
      })}
    </div>
  );
}
