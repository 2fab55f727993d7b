import { isDirector } from '@/core/session';
import type { SidebarGroup, SidebarItem } from './menus';

export type Workspace = 'direction' | 'cashier' | 'teacher';

/** True when the current path is the item's path or lies under it. */
export function matchesPath(itemPath: string, currentPath: string): boolean {
  return currentPath === itemPath || currentPath.startsWith(`${itemPath}/`);
}

/** Direction rule: among all items, the longest path that matches wins. */
export function longestActiveItem(items: readonly SidebarItem[], currentPath: string): SidebarItem | undefined {
  let best: SidebarItem | undefined;
  for (const item of items) {
    if (matchesPath(item.path, currentPath) && (!best || item.path.length > best.path.length)) best = item;
  }
  return best;
}

/** Teacher and cashier rule: the first item in menu order that matches. */
export function firstActiveItem(items: readonly SidebarItem[], currentPath: string): SidebarItem | undefined {
  return items.find((item) => matchesPath(item.path, currentPath));
}

export function allItems(groups: readonly SidebarGroup[]): SidebarItem[] {
  return groups.flatMap((g) => g.items);
}

/** The menu a user sees: hidden items removed, then empty groups removed. */
export function visibleMenu(groups: readonly SidebarGroup[], roles: readonly string[] | null | undefined): SidebarGroup[] {
  const director = isDirector(roles);
  return groups
    .filter((g) => !g.directionOnly || director)
    .map((g) => ({ ...g, items: g.items.filter((i) => !i.visibleTo || i.visibleTo(roles)) }))
    .filter((g) => g.items.length > 0);
}

/**
 * The group open on display: the shown group owning the active key (or the default key when nothing is
 * active), else the first group shown.
 */
export function initialOpenGroup(shown: readonly SidebarGroup[], activeKey: string | undefined, defaultKey: string): string | undefined {
  const key = activeKey ?? defaultKey;
  return (shown.find((g) => g.keys.includes(key)) ?? shown[0])?.label;
}

/** Clicking a header opens that group and closes the others; clicking the open one closes it. */
export function toggleGroup(open: string | undefined, clicked: string): string | undefined {
  return open === clicked ? undefined : clicked;
}

/** Window title while a view is shown: "{name} - Norbela", teacher views with " - Enseignant" first. */
export function documentTitleFor(name: string, workspace: Workspace | undefined): string {
  return workspace === 'teacher' ? `${name} - Enseignant - Norbela` : `${name} - Norbela`;
}

export const workspaceTargets: Record<Workspace, { notifications: string; queue: string; profile: string }> = {
  direction: { notifications: '/notifications', queue: '/file-attente', profile: '/profil' },
  cashier: { notifications: '/caisse/notifications', queue: '/caisse/file-attente', profile: '/caisse/profil' },
  teacher: { notifications: '/enseignant/notifications', queue: '/enseignant/file-attente', profile: '/enseignant/profil' },
};
