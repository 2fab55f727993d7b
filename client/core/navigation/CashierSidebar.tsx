import { useLocation } from 'react-router';
import { logoutAndReload, useSession } from '@/core/session';
import { displayName } from '@/shared/format';
import { cashierMenu } from './menus';
import { matchesPath } from './rules';
import { SidebarFooter, SidebarLink, SidebarShell } from './SidebarParts';

export function CashierSidebar({ onNavigate }: { onNavigate?: () => void }) {
  const { user } = useSession();
  const { pathname } = useLocation();
  return (
    <SidebarShell
      badge="Espace Caissier"
      footer={
        <SidebarFooter
          firstname={user?.firstname}
          lastname={user?.lastname}
          email={user?.email}
          name={displayName(user?.firstname, user?.lastname, user?.email)}
          line={user?.email}
          onSignOut={() => void logoutAndReload()}
        />
      }
    >
      <ul className="space-y-0.5">
        {cashierMenu.map((item) => (
          <li key={item.key}>
            <SidebarLink item={item} active={matchesPath(item.path, pathname)} onNavigate={onNavigate} />
          </li>
        ))}
      </ul>
    </SidebarShell>
  );
}
