import type { ReactElement } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { SessionStore, type StoredSession } from '@/core/session/SessionStore';

// jsdom has no ResizeObserver; Radix measures some controls with it.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

/** Shows the current path, so that tests can check where a screen led. */
function PathProbe() {
  const { pathname } = useLocation();
  return <output data-testid="current-path">{pathname}</output>;
}

export interface ScreenOptions {
  path?: string;
  /** Route pattern of the screen (defaults to `path`). */
  route?: string;
  session?: Partial<StoredSession> | null;
}

export function signInAs(session: Partial<StoredSession>) {
  SessionStore.setUser({ token: 't', roles: [], ...session } as StoredSession, true);
}

/** Renders a screen with a fresh cache (no retries) and a router; any address outside it shows a probe. */
export function renderScreen(ui: ReactElement, { path = '/', route, session }: ScreenOptions = {}) {
  if (session === null) SessionStore.setUser(null);
  else if (session) signInAs(session);
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity }, mutations: { retry: false } } });
  const result = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={route ?? path} element={ui} />
          <Route path="*" element={null} />
        </Routes>
        <PathProbe />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { ...result, queryClient };
}

/** Renders the whole route table at an address. */
export function renderApp(app: ReactElement, path: string) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity }, mutations: { retry: false } } });
  const result = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        {app}
        <PathProbe />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { ...result, queryClient };
}
