import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { PendingView } from '@/core/navigation/PendingView';
import { ViewLoadError } from '@/core/navigation/ViewBoundary';
import { RECONNECTED_EVENT } from '@/core/offline/network';
import { routeTable, type RouteEntry } from '@/core/navigation/routeTable';
import { setScreenAvailability } from '@/core/session/roles';

type ViewModule = Record<string, unknown>;
type Loader = () => Promise<ViewModule>;

/**
 * Screens: `views/<area>/<ViewName>.tsx`, exporting the view under its own name (or as default).
 * Each is its own module, loaded on first use.
 */
const subsystemViews = import.meta.glob<ViewModule>('../views/**/*Page.tsx');

function findLoader(entry: RouteEntry): Loader | undefined {
  const preferred = `../views/${entry.area}/${entry.view}.tsx`;
  if (subsystemViews[preferred]) return subsystemViews[preferred];
  const anywhere = Object.keys(subsystemViews).find((path) => path.endsWith(`/${entry.view}.tsx`));
  return anywhere ? subsystemViews[anywhere] : undefined;
}

function pick(module: ViewModule, name: string): ComponentType {
  const view = (module[name] ?? module.default) as ComponentType | undefined;
  if (!view) throw new Error(`La vue ${name} est introuvable dans son module.`);
  return view;
}

const lazyViews = new Map<string, ComponentType>();

/** Views whose code could not be fetched: each is fetched again once the server is reached again. */
const failedViews = new Set<() => void>();
if (typeof window !== 'undefined') {
  window.addEventListener(RECONNECTED_EVENT, () => {
    for (const retry of [...failedViews]) retry();
  });
}

/**
 * A view loaded on first display. When its code cannot be fetched (browser build without the server), the
 * frame's boundary shows the offline notice; once the server is reached again, a new lazy component fetches
 * it again (a lazy component keeps its failure). The failed one stays in place until then, so that the
 * boundary sees the failure instead of a new wait.
 */
export function loadedView(name: string, loader: Loader): ComponentType {
  const retry = () => {
    failedViews.delete(retry);
    current = make();
  };
  const make = (): LazyExoticComponent<ComponentType> =>
    lazy(() =>
      loader().then(
        (module) => ({ default: pick(module, name) }),
        (error: unknown) => {
          failedViews.add(retry);
          throw new ViewLoadError(name, error);
        },
      ),
    );
  let current = make();
  return function View() {
    const Current = current;
    return <Current />;
  };
}

/** The component of a route's view; a screen not in this build shows its frame with an empty content. */
export function viewFor(entry: RouteEntry): ComponentType {
  const loader = findLoader(entry);
  if (!loader) return () => <PendingView title={entry.title || undefined} />;
  let view = lazyViews.get(entry.view);
  if (!view) {
    view = loadedView(entry.view, loader);
    lazyViews.set(entry.view, view);
  }
  return view;
}

/** Whether the screen of an address of the route table is part of this build. */
export function screenInBuild(path: string): boolean {
  const entry = routeTable.find((e) => e.path === path);
  return !!entry && !!findLoader(entry);
}

// Landing addresses follow what this build holds.
setScreenAvailability(screenInBuild);
