export { directionMenu, directionHiddenItems, teacherMenu, cashierMenu, type SidebarGroup, type SidebarItem, type RolePredicate } from './menus';
export {
  matchesPath,
  longestActiveItem,
  firstActiveItem,
  visibleMenu,
  initialOpenGroup,
  toggleGroup,
  documentTitleFor,
  workspaceTargets,
  type Workspace,
} from './rules';
export { titleStore, useTitle, usePageTitle, useWorkspace, WorkspaceContext } from './titleStore';
export { RootLayout, CashierLayout, TeacherLayout, GuestLayout, directionRedirect, cashierRedirect, teacherRedirect } from './layouts';
export { RoleGate, RestrictedScreen } from './RoleGate';
export { PendingView } from './PendingView';
export { NotFoundPage } from './NotFoundPage';
export { WorkspaceFrame } from './WorkspaceFrame';
export { ViewBoundary, ViewLoadError } from './ViewBoundary';
