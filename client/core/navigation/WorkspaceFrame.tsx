import { Suspense, useEffect, useState, type ComponentType } from 'react';
import { Outlet, useLocation } from 'react-router';
import { OfflineBanner } from '@/core/offline';
import { RolesWatcher } from '@/core/session';
import { cn } from '@/shared/ui';
import { Topbar } from './Topbar';
import { WorkspaceContext } from './titleStore';
import { useNarrowWindow } from './useNarrowWindow';
import { ViewBoundary } from './ViewBoundary';
import type { Workspace } from './rules';

export interface WorkspaceFrameProps {
  workspace: Workspace;
  sidebar: ComponentType<{ onNavigate?: () => void }>;
}

/**
 * A workspace: sidebar, then a column with the offline banner, the top bar and the view. Under 768 pixels
 * the sidebar is hidden and the menu button shows it over the content.
 */
export function WorkspaceFrame({ workspace, sidebar: Sidebar }: WorkspaceFrameProps) {
  const narrow = useNarrowWindow();
  const [menuOpen, setMenuOpen] = useState(false);
  const { pathname } = useLocation();
  useEffect(() => setMenuOpen(false), [pathname, narrow]);
  const close = () => setMenuOpen(false);

  return (
    <WorkspaceContext.Provider value={workspace}>
      <RolesWatcher />
      <div className="flex h-screen overflow-hidden bg-slate-50">
        {!narrow && (
          <div className="h-full shrink-0">
            <Sidebar />
          </div>
        )}
        {narrow && menuOpen && (
          <div className="fixed inset-0 z-40 flex" role="dialog" aria-modal aria-label="Menu">
            <div className="relative z-10 h-full shadow-2xl">
              <Sidebar onNavigate={close} />
            </div>
            <button type="button" aria-label="Fermer le menu" className="absolute inset-0 bg-slate-950/50" onClick={close} />
          </div>
        )}
        <div className="flex min-w-0 flex-1 flex-col">
          <OfflineBanner />
          <Topbar workspace={workspace} narrow={narrow} onOpenMenu={() => setMenuOpen(true)} />
          <main className={cn('flex-1 overflow-y-auto')}>
            <div className="mx-auto w-full max-w-7xl px-4 py-6 sm:px-6 lg:px-8">
              <ViewBoundary resetKey={pathname}>
                <Suspense fallback={null}>
                  <Outlet />
                </Suspense>
              </ViewBoundary>
            </div>
          </main>
        </div>
      </div>
    </WorkspaceContext.Provider>
  );
}
