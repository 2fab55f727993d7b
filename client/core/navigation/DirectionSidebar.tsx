import { useMemo } from 'react';
import { useLocation } from 'react-router';
import { logoutAndReload, useSession } from '@/core/session';
import { displayName } from '@/shared/format';
import { directionHiddenItems, directionMenu } from './menus';
import { allItems, longestActiveItem, visibleMenu } from './rules';
import { GroupedNav, ModeSwitch, SidebarFooter, SidebarShell } from './SidebarParts';
import { useOpenGroup } from './useOpenGroup';

const everyDirectionItem = [...allItems(directionMenu), ...directionHiddenItems];

export function DirectionSidebar({ onNavigate }: { onNavigate?: () => void }) {
  const { user, roles, isDualRole } = useSession();
  const { pathname } = useLocation();
  const shown = useMemo(() => visibleMenu(directionMenu, roles), [roles]);
  const activeKey = longestActiveItem(everyDirectionItem, pathname)?.key;
  const [openGroup, toggle] = useOpenGroup(shown, activeKey, 'dashboard');

  return (
    <SidebarShell
      badge="Espace Responsable"
      footer={
        <>
          {isDualRole && <ModeSwitch label="Passer en mode Enseignant" to="/enseignant/dashboard" onNavigate={onNavigate} />}
          <SidebarFooter
            firstname={user?.firstname}
            lastname={user?.lastname}
            email={user?.email}
            name={displayName(user?.firstname, user?.lastname, user?.email)}
            line={user?.email}
            onSignOut={() => void logoutAndReload()}
          />
        </>
      }
    >
      <GroupedNav groups={shown} activeKey={activeKey} openGroup={openGroup} onToggle={toggle} onNavigate={onNavigate} />
    </SidebarShell>
  );
}
