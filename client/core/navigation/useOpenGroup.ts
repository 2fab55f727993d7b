import { useEffect, useState } from 'react';
import { initialOpenGroup, toggleGroup } from './rules';
import type { SidebarGroup } from './menus';

/** The one open group: follows the active item when it changes; headers toggle it. */
export function useOpenGroup(shown: SidebarGroup[], activeKey: string | undefined, defaultKey: string) {
  const target = initialOpenGroup(shown, activeKey, defaultKey);
  const [open, setOpen] = useState<string | undefined>(target);
  useEffect(() => setOpen(target), [target]);
  return [open, (label: string) => setOpen((current) => toggleGroup(current, label))] as const;
}
