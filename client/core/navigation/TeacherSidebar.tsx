import { useLocation } from 'react-router';
import { useSession } from '@/core/session';
import { teacherMenu } from './menus';
import { allItems, firstActiveItem } from './rules';
import { GroupedNav, ModeSwitch, SidebarFooter, SidebarShell } from './SidebarParts';
import { TeacherSchoolSwitcher } from './TeacherSchoolSwitcher';
import { useOpenGroup } from './useOpenGroup';

const everyTeacherItem = allItems(teacherMenu);

export function TeacherSidebar({ onNavigate }: { onNavigate?: () => void }) {
  const { isDualRole } = useSession();
  const { pathname } = useLocation();
  const activeKey = firstActiveItem(everyTeacherItem, pathname)?.key;
  const [openGroup, toggle] = useOpenGroup(teacherMenu, activeKey, 'dashboard');

  return (
    <SidebarShell
      badge="Espace Enseignant"
      header={<TeacherSchoolSwitcher />}
      footer={
        <>
          {isDualRole && <ModeSwitch label="Passer en mode Responsable" to="/dashboard" onNavigate={onNavigate} />}
          <SidebarFooter badgeText="EN" name="Enseignant" line="Connecté" />
        </>
      }
    >
      <GroupedNav groups={teacherMenu} activeKey={activeKey} openGroup={openGroup} onToggle={toggle} onNavigate={onNavigate} />
    </SidebarShell>
  );
}
