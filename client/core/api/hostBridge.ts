/** The command bridge the desktop host injects before the page's scripts run. */
export interface NorbelaHostBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Registers a callback receiving the host's ordered messages; answers the channel id to pass to a command. */
  channel(callback: (message: unknown) => void): number;
  unchannel(id: number): void;
}

declare global {
  interface Window {
    __NORBELA__?: NorbelaHostBridge;
  }
}

/** Access to the desktop host; every host-dependent feature is skipped in an ordinary browser. */
export const hostBridge = {
  /** True inside the desktop application. */
  isAvailable(): boolean {
    return typeof window !== 'undefined' && !!window.__NORBELA__;
  },

  /** Calls a host command; fails with a French text outside the host. */
  invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    const bridge = typeof window !== 'undefined' ? window.__NORBELA__ : undefined;
    if (!bridge) return Promise.reject(new Error("Fonction disponible uniquement dans l'application de bureau."));
    return bridge.invoke<T>(command, args);
  },

  /** Opens a callback channel (register it before invoking the command that streams to it). */
  channel(callback: (message: unknown) => void): number | null {
    return typeof window !== 'undefined' && window.__NORBELA__ ? window.__NORBELA__.channel(callback) : null;
  },

  unchannel(id: number | null): void {
    if (id !== null && typeof window !== 'undefined') window.__NORBELA__?.unchannel(id);
  },
};
