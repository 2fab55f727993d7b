import { createContext, useContext, useEffect, useSyncExternalStore } from 'react';
import { documentTitleFor, type Workspace } from './rules';

type Listener = () => void;

/** The top-bar title: "Norbela" until a view names itself; it stays until another view sets one. */
function createTitleStore(initial = 'Norbela') {
  let title = initial;
  const listeners = new Set<Listener>();
  return {
    getTitle: () => title,
    setTitle(next: string) {
      if (next === title) return;
      title = next;
      listeners.forEach((l) => l());
    },
    subscribe(listener: Listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export const titleStore = createTitleStore();

export function useTitle(): string {
  return useSyncExternalStore(titleStore.subscribe, titleStore.getTitle, titleStore.getTitle);
}

/** The workspace whose frame draws the current view (none in the guest frame). */
export const WorkspaceContext = createContext<Workspace | undefined>(undefined);

export function useWorkspace(): Workspace | undefined {
  return useContext(WorkspaceContext);
}

/**
 * Names the current view: sets the top-bar title and the window title while the view is shown, and puts the
 * previous window title back when it closes. Teacher views get " - Enseignant" in the window title.
 */
export function usePageTitle(name: string | undefined): void {
  const workspace = useWorkspace();
  useEffect(() => {
    if (!name) return;
    titleStore.setTitle(name);
    const previous = document.title;
    document.title = documentTitleFor(name, workspace);
    return () => {
      document.title = previous;
    };
  }, [name, workspace]);
}
