import { Route, Routes } from 'react-router';
import { CashierLayout, GuestLayout, NotFoundPage, RootLayout, TeacherLayout, RoleGate } from '@/core/navigation';
import { routeTable, type RouteEntry, type RouteFrame } from '@/core/navigation/routeTable';
import { canLeadPedagogy, isDirector } from '@/core/session';
import { viewFor } from './views';

const gates = { isDirector, canLeadPedagogy } as const;

const frameBase: Record<RouteFrame, string> = { guest: '/', direction: '/', cashier: '/caisse/', teacher: '/enseignant/' };

function routeFor(entry: RouteEntry) {
  const View = viewFor(entry);
  const element = entry.gate ? (
    <RoleGate allow={gates[entry.gate]}>
      <View />
    </RoleGate>
  ) : (
    <View />
  );
  const base = frameBase[entry.frame];
  if (entry.path === '/') return <Route key={entry.path} index element={element} />;
  return <Route key={entry.path} path={entry.path.slice(base.length)} element={element} />;
}

const inFrame = (frame: RouteFrame) => routeTable.filter((e) => e.frame === frame).map(routeFor);

// Built once, so that each view keeps its identity across navigations.
const routes = { guest: inFrame('guest'), direction: inFrame('direction'), cashier: inFrame('cashier'), teacher: inFrame('teacher') };

/** The four frames and their routes; any other address shows the "page introuvable" screen. */
export function AppRoutes() {
  return (
    <Routes>
      <Route element={<GuestLayout />}>{routes.guest}</Route>
      <Route element={<RootLayout />}>{routes.direction}</Route>
      <Route path="caisse" element={<CashierLayout />}>
        {routes.cashier}
      </Route>
      <Route path="enseignant" element={<TeacherLayout />}>
        {routes.teacher}
      </Route>
      <Route path="*" element={<NotFoundPage />} />
    </Routes>
  );
}
