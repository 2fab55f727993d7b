import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Navigate } from 'react-router';
import { Suspense } from 'react';
import { Outlet, useLocation } from 'react-router';
import { homePathFor, isCashier, isCashierOnly, isDirector, isTeacher, useSession } from '@/core/session';
import { OfflineBanner } from '@/core/offline';
import { teacherDashboardQuery, teacherSchoolStore, useTeacherSchool } from '@/core/context';
import { schoolTimeZone } from '@/shared/format';
import { CashierSidebar } from './CashierSidebar';
import { DirectionSidebar } from './DirectionSidebar';
import { TeacherSidebar } from './TeacherSidebar';
import { ViewBoundary } from './ViewBoundary';
import { WorkspaceFrame } from './WorkspaceFrame';

/** Where a user who does not belong to a workspace is sent; none when the frame may be drawn. */
export function directionRedirect(status: string, roles: readonly string[]): string | null {
  if (status !== 'Authenticated') return '/';
  if (isCashierOnly(roles)) return '/caisse/scolarites';
  if (isTeacher(roles) && !isDirector(roles)) return '/enseignant/dashboard';
  return null;
}

export function cashierRedirect(status: string, roles: readonly string[]): string | null {
  if (status !== 'Authenticated') return '/';
  return isCashier(roles) ? null : '/dashboard';
}

export function teacherRedirect(status: string, roles: readonly string[]): string | null {
  if (status !== 'Authenticated') return '/';
  return isTeacher(roles) ? null : '/dashboard';
}

/** The direction workspace, at the root. */
export function RootLayout() {
  const { status, roles } = useSession();
  if (status === 'Unknown') return null;
  const to = directionRedirect(status, roles);
  if (to) return <Navigate to={to} replace />;
  return <WorkspaceFrame workspace="direction" sidebar={DirectionSidebar} />;
}

/** The cashier workspace, under /caisse. */
export function CashierLayout() {
  const { status, roles } = useSession();
  if (status === 'Unknown') return null;
  const to = cashierRedirect(status, roles);
  if (to) return <Navigate to={to} replace />;
  return <WorkspaceFrame workspace="cashier" sidebar={CashierSidebar} />;
}

/**
 * Loads the teacher dashboard of the selected school, hands its schools to the teacher's store and shows
 * dates on that school's clock.
 */
function TeacherSchoolsLoader() {
  const { selectedSchoolId } = useTeacherSchool();
  const { data } = useQuery(teacherDashboardQuery(selectedSchoolId));
  useEffect(() => {
    if (data?.availableSchools) teacherSchoolStore.setAvailableSchools(data.availableSchools);
  }, [data]);
  const zone = data?.hasAccess ? data.school?.timezone : undefined;
  useEffect(() => {
    if (data?.hasAccess) schoolTimeZone.set(zone);
  }, [data?.hasAccess, zone]);
  return null;
}

/** The teacher workspace, under /enseignant. */
export function TeacherLayout() {
  const { status, roles } = useSession();
  if (status === 'Unknown') return null;
  const to = teacherRedirect(status, roles);
  if (to) return <Navigate to={to} replace />;
  return (
    <>
      <TeacherSchoolsLoader />
      <WorkspaceFrame workspace="teacher" sidebar={TeacherSidebar} />
    </>
  );
}

/** Sign-in screens: a signed-in user goes to his workspace at once. */
export function GuestLayout() {
  const { status, roles } = useSession();
  const { pathname } = useLocation();
  useEffect(() => {
    document.title = 'Bienvenue Norbela';
  }, []);
  if (status === 'Authenticated') return <Navigate to={homePathFor(roles)} replace />;
  return (
    <>
      <OfflineBanner />
      <ViewBoundary resetKey={pathname}>
        <Suspense fallback={null}>
          <Outlet />
        </Suspense>
      </ViewBoundary>
    </>
  );
}
