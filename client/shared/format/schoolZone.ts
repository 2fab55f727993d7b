import { useSyncExternalStore } from 'react';

/** The zone of a school that has not chosen one. */
export const DEFAULT_SCHOOL_TIME_ZONE = 'Africa/Porto-Novo';

const formatters = new Map<string, Intl.DateTimeFormat>();

/** Numeric wall-clock parts of instants in one zone; undefined for a zone name Intl does not know. */
export function wallClockFormatter(zone: string): Intl.DateTimeFormat | undefined {
  let formatter = formatters.get(zone);
  if (!formatter) {
    try {
      formatter = new Intl.DateTimeFormat('en-US', {
        timeZone: zone,
        hourCycle: 'h23',
        year: 'numeric',
        month: 'numeric',
        day: 'numeric',
        hour: 'numeric',
        minute: 'numeric',
        second: 'numeric',
      });
    } catch {
      return undefined;
    }
    formatters.set(zone, formatter);
  }
  return formatter;
}

let current = DEFAULT_SCHOOL_TIME_ZONE;
const listeners = new Set<() => void>();

/**
 * The zone every date and time is shown in, and that decides "today": the selected school's. The school
 * context sets it from the server's answers; an absent or unknown zone gives the default one.
 */
export const schoolTimeZone = {
  get(): string {
    return current;
  },
  set(zone: string | null | undefined): void {
    const next = zone && wallClockFormatter(zone) ? zone : DEFAULT_SCHOOL_TIME_ZONE;
    if (next === current) return;
    current = next;
    listeners.forEach((listener) => listener());
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

/** The school's zone, re-rendering the caller when it changes. */
export function useSchoolTimeZone(): string {
  return useSyncExternalStore(schoolTimeZone.subscribe, schoolTimeZone.get, schoolTimeZone.get);
}
