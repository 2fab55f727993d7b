import type { ReactNode } from 'react';
import { ChevronDown, LogOut } from 'lucide-react';
import { Link } from 'react-router';
import { InitialsBadge, cn } from '@/shared/ui';
import { Logo } from './Logo';
import type { SidebarGroup, SidebarItem } from './menus';

/** The sidebar column: logo and workspace badge, the menu, then what sits above and in the footer. */
export function SidebarShell({ badge, header, children, footer }: { badge: string; header?: ReactNode; children: ReactNode; footer: ReactNode }) {
  return (
    <aside className="flex h-full w-64 flex-col bg-brand text-white">
      <div className="border-b border-white/10 px-5 pt-5 pb-4">
        <Logo />
        <span className="mt-3 inline-flex rounded-full bg-brand-orange/90 px-2.5 py-0.5 text-[11px] font-semibold tracking-wide text-white uppercase">
          {badge}
        </span>
        {header}
      </div>
      <nav aria-label="Menu principal" className="flex-1 overflow-y-auto px-3 py-3 [scrollbar-width:thin]">
        {children}
      </nav>
      {footer}
    </aside>
  );
}

export function SidebarLink({ item, active, onNavigate }: { item: SidebarItem; active: boolean; onNavigate?: () => void }) {
  const Icon = item.icon;
  return (
    <Link
      to={item.path}
      onClick={onNavigate}
      aria-current={active ? 'page' : undefined}
      className={cn(
        'group relative flex items-center gap-3 rounded-lg px-3 py-2 text-sm transition-colors',
        active ? 'bg-white/12 font-semibold text-white' : 'text-blue-100/85 hover:bg-white/8 hover:text-white',
      )}
    >
      {active && <span aria-hidden className="absolute top-1.5 bottom-1.5 left-0 w-1 rounded-r bg-brand-orange" />}
      <Icon aria-hidden className={cn('size-4 shrink-0', active ? 'text-brand-orange' : 'text-blue-200/70 group-hover:text-white')} />
      <span className="truncate">{item.label}</span>
    </Link>
  );
}

export interface GroupedNavProps {
  groups: SidebarGroup[];
  activeKey: string | undefined;
  openGroup: string | undefined;
  onToggle: (label: string) => void;
  onNavigate?: () => void;
}

/** Collapsible groups: at most one open; headers in capitals. */
export function GroupedNav({ groups, activeKey, openGroup, onToggle, onNavigate }: GroupedNavProps) {
  return (
    <ul className="space-y-1">
      {groups.map((group) => {
        const open = group.label === openGroup;
        const id = `menu-group-${group.label.replace(/\W+/g, '-')}`;
        return (
          <li key={group.label}>
            <button
              type="button"
              aria-expanded={open}
              aria-controls={id}
              onClick={() => onToggle(group.label)}
              className="flex w-full cursor-pointer items-center justify-between rounded-md px-3 py-2 text-[11px] font-semibold tracking-wider text-blue-200/80 uppercase hover:text-white"
            >
              {group.label}
              <ChevronDown aria-hidden className={cn('size-3.5 transition-transform', open && 'rotate-180')} />
            </button>
            {open && (
              <ul id={id} className="mt-0.5 mb-2 space-y-0.5">
                {group.items.map((item) => (
                  <li key={item.key}>
                    <SidebarLink item={item} active={item.key === activeKey} onNavigate={onNavigate} />
                  </li>
                ))}
              </ul>
            )}
          </li>
        );
      })}
    </ul>
  );
}

/** A button above the footer that switches between the direction and teacher workspaces. */
export function ModeSwitch({ label, to, onNavigate }: { label: string; to: string; onNavigate?: () => void }) {
  return (
    <div className="px-3 pb-2">
      <Link
        to={to}
        onClick={onNavigate}
        className="flex w-full items-center justify-center rounded-lg border border-white/20 px-3 py-2 text-sm font-medium text-white transition-colors hover:bg-white/10"
      >
        {label}
      </Link>
    </div>
  );
}

export interface SidebarFooterProps {
  firstname?: string | null;
  lastname?: string | null;
  email?: string | null;
  name: string;
  line?: string | null;
  badgeText?: string;
  onSignOut?: () => void;
}

/** The signed-in person: initials badge, name, second line, and the sign-out button when given. */
export function SidebarFooter({ firstname, lastname, email, name, line, badgeText, onSignOut }: SidebarFooterProps) {
  return (
    <div className="flex items-center gap-3 border-t border-white/10 px-4 py-4">
      <InitialsBadge firstname={firstname} lastname={lastname} email={email} text={badgeText} />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-semibold" data-testid="sidebar-user-name">
          {name}
        </p>
        {line && <p className="truncate text-xs text-blue-200/80">{line}</p>}
      </div>
      {onSignOut && (
        <button
          type="button"
          title="Déconnexion"
          aria-label="Déconnexion"
          onClick={onSignOut}
          className="flex size-8 cursor-pointer items-center justify-center rounded-md text-blue-200 transition-colors hover:bg-white/10 hover:text-white"
        >
          <LogOut aria-hidden className="size-4" />
        </button>
      )}
    </div>
  );
}
