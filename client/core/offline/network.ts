import { useSyncExternalStore } from 'react';
import { resolveUrl } from '@/core/api/baseUrl';

/**
 * Whether the server can be reached. The system's online flag says only whether the computer has a network:
 * when the school's internet link or the server is down, it stays true while every request fails. So a
 * request that gets no answer marks the server unreachable, and the server is probed until it answers again;
 * any answer from the server (to a request or to the probe) marks it reachable.
 */

/** Dispatched on the window whenever `isOnline()` may have changed. */
export const NETWORK_CHANGE_EVENT = 'norbela-network-change';
/** Dispatched on the window when requests reach the server again: the system's network is back, or the server answers again. */
export const RECONNECTED_EVENT = 'norbela-reconnected';
/** The probe's address: answers without a session. */
export const PROBE_PATH = '/api/health';
export const PROBE_TIMEOUT_MS = 5000;

let unreachable = false;
let probeTimer: ReturnType<typeof setTimeout> | null = null;
let probeRound = 0;
let probing = false;

function systemOnline(): boolean {
  return typeof navigator === 'undefined' || navigator.onLine !== false;
}

/** The system reports a network and the server was not found unreachable since its last answer. */
export function isOnline(): boolean {
  return systemOnline() && !unreachable;
}

function emit(name: string): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(name));
}

/** Waits between probes: 2, 4, 8 seconds, then every 10 seconds. */
export function probeDelay(round: number): number {
  return Math.min(2000 * 2 ** round, 10_000);
}

function cancelProbe(): void {
  if (probeTimer) clearTimeout(probeTimer);
  probeTimer = null;
}

function scheduleProbe(): void {
  cancelProbe();
  probeTimer = setTimeout(() => void probeServer(), probeDelay(probeRound));
  probeRound += 1;
}

/** A request got no answer at all. Offline for the system, the window's `online` event will tell when to try again. */
export function reportNoAnswer(): void {
  if (!systemOnline() || unreachable) return;
  unreachable = true;
  probeRound = 0;
  emit(NETWORK_CHANGE_EVENT);
  scheduleProbe();
}

/** The server answered (whatever the status): it is reachable. */
export function reportAnswer(): void {
  if (!unreachable) return;
  unreachable = false;
  cancelProbe();
  emit(NETWORK_CHANGE_EVENT);
  emit(RECONNECTED_EVENT);
}

/** Asks the server whether it is there; reschedules itself while it is not. */
export async function probeServer(): Promise<void> {
  if (probing || !unreachable) return;
  probing = true;
  cancelProbe();
  try {
    await fetch(resolveUrl(PROBE_PATH), { method: 'GET', cache: 'no-store', signal: AbortSignal.timeout(PROBE_TIMEOUT_MS) });
    probing = false;
    reportAnswer();
  } catch {
    probing = false;
    // Offline for the system: the `online` event restarts the probing.
    if (unreachable && systemOnline()) scheduleProbe();
  }
}

if (typeof window !== 'undefined') {
  window.addEventListener('online', () => {
    emit(NETWORK_CHANGE_EVENT);
    if (unreachable) {
      probeRound = 0;
      void probeServer();
    } else emit(RECONNECTED_EVENT);
  });
  window.addEventListener('offline', () => emit(NETWORK_CHANGE_EVENT));
}

function subscribe(listener: () => void): () => void {
  window.addEventListener(NETWORK_CHANGE_EVENT, listener);
  return () => window.removeEventListener(NETWORK_CHANGE_EVENT, listener);
}

export interface NetworkStatus {
  isOnline: boolean;
}

/** Re-read whenever the system's network or the server's reachability changes. */
export function useNetworkStatus(): NetworkStatus {
  const online = useSyncExternalStore(subscribe, isOnline, () => true);
  return { isOnline: online };
}

/** For tests: forgets an unreachable server and stops the probe. */
export function resetReachability(): void {
  unreachable = false;
  probing = false;
  probeRound = 0;
  cancelProbe();
}
