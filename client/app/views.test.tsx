import { Suspense } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { ViewBoundary } from '@/core/navigation/ViewBoundary';
import { VIEW_UNAVAILABLE_OFFLINE } from '@/core/offline/OfflineNotice';
import { RECONNECTED_EVENT } from '@/core/offline/network';
import { loadedView } from './views';

afterEach(() => vi.restoreAllMocks());

describe('a view whose code cannot be fetched', () => {
  it('shows the offline notice inside the frame, then the view once the server is reached again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let serverUp = false;
    const loader = vi.fn(async () => {
      if (!serverUp) throw new TypeError('Failed to fetch dynamically imported module');
      return { CashierPaymentsPage: () => <p>Ma caisse</p> };
    });
    const View = loadedView('CashierPaymentsPage', loader);
    render(
      <main>
        <p>Barre du haut</p>
        <ViewBoundary>
          <Suspense fallback={null}>
            <View />
          </Suspense>
        </ViewBoundary>
      </main>,
    );
    expect(await screen.findByText(VIEW_UNAVAILABLE_OFFLINE)).toBeInTheDocument();
    expect(screen.getByText('Barre du haut')).toBeInTheDocument();

    serverUp = true;
    act(() => void window.dispatchEvent(new Event(RECONNECTED_EVENT)));
    expect(await screen.findByText('Ma caisse')).toBeInTheDocument();
  });

  it('lets any other failure through', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const Broken = () => {
      throw new Error('panne');
    };
    expect(() =>
      render(
        <ViewBoundary>
          <Broken />
        </ViewBoundary>,
      ),
    ).toThrow('panne');
  });
});
