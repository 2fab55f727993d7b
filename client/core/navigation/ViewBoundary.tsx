import { Component, type ReactNode } from 'react';
import { OfflineUnavailable, VIEW_UNAVAILABLE_OFFLINE } from '@/core/offline/OfflineNotice';
import { RECONNECTED_EVENT } from '@/core/offline/network';

/** The code of a view could not be fetched (in the browser build, the server or the network is down). */
export class ViewLoadError extends Error {
  constructor(view: string, cause: unknown) {
    super(`La vue ${view} n'a pas pu être chargée`, { cause });
    this.name = 'ViewLoadError';
  }
}

interface State {
  error: unknown;
}

/**
 * Around the view of a frame: a view whose code cannot be fetched shows the offline notice in the frame,
 * instead of blanking the whole application, and is tried again when the server is reached again or when
 * `resetKey` (the address) changes. Other errors pass on.
 */
export class ViewBoundary extends Component<{ children: ReactNode; resetKey?: string }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error };
  }

  private retry = () => {
    if (this.state.error instanceof ViewLoadError) this.setState({ error: null });
  };

  componentDidMount() {
    window.addEventListener(RECONNECTED_EVENT, this.retry);
  }

  componentDidUpdate(previous: { resetKey?: string }) {
    if (previous.resetKey !== this.props.resetKey) this.retry();
  }

  componentWillUnmount() {
    window.removeEventListener(RECONNECTED_EVENT, this.retry);
  }

  render() {
    const { error } = this.state;
    if (error instanceof ViewLoadError) return <OfflineUnavailable>{VIEW_UNAVAILABLE_OFFLINE}</OfflineUnavailable>;
    if (error) throw error;
    return this.props.children;
  }
}
