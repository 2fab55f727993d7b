import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { directorDashboardKeys } from '@/core/context';
import {
  approveQrDisplay,
  getQrDisplayState,
  getSessionControlSettings,
  listFlaggedSessions,
  listQrDisplays,
  requestQrDisplayPairing,
  revokeQrDisplay,
  saveSessionControlSettings,
} from './presence.service';
import type { SessionControlSettingsBody } from './presence.types';

/** The QR screen asks for its state this often, also while the window is in the background. */
export const QR_DISPLAY_POLL_MS = 10_000;
/** The screen list is fetched again this often while shown. */
export const QR_DISPLAYS_POLL_MS = 20_000;

export const presenceKeys = {
  settings: (schoolId: string) => ['session-control-settings', schoolId] as const,
  displayState: (schoolId: string) => ['qr-display-state', schoolId] as const,
  devices: (schoolId: string) => ['qr-displays', schoolId] as const,
  flagged: (schoolId: string) => ['session-control-flagged', schoolId] as const,
};

/** Keys refreshed when the view's school changes. */
export const PRESENCE_SCHOOL_KEYS = ['session-control-settings', 'qr-display-state', 'qr-displays', 'session-control-flagged'];

export const sessionControlSettingsQuery = (schoolId: string) =>
  queryOptions({ queryKey: presenceKeys.settings(schoolId), queryFn: () => getSessionControlSettings(schoolId) });

/** The screen's state, polled; a failed poll keeps the last state received. The code is never saved to disk. */
export const qrDisplayStateQuery = (schoolId: string) =>
  queryOptions({
    queryKey: presenceKeys.displayState(schoolId),
    queryFn: () => getQrDisplayState(schoolId),
    staleTime: 0,
    refetchInterval: QR_DISPLAY_POLL_MS,
    refetchIntervalInBackground: true,
    meta: { persist: false },
  });

/** The school's screens: fetched on every visit and every 20 seconds. */
export const qrDisplaysQuery = (schoolId: string) =>
  queryOptions({
    queryKey: presenceKeys.devices(schoolId),
    queryFn: () => listQrDisplays(schoolId),
    staleTime: 0,
    refetchOnMount: 'always',
    refetchInterval: QR_DISPLAYS_POLL_MS,
  });

export const flaggedSessionsQuery = (schoolId: string) =>
  queryOptions({
    queryKey: presenceKeys.flagged(schoolId),
    queryFn: () => listFlaggedSessions(schoolId),
    select: (answer) => answer.items ?? [],
  });

/** Saves the settings; the settings, the live code and the dashboard's QR card are fetched again. */
export function useSaveSessionControlSettings(schoolId: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (body: SessionControlSettingsBody) => saveSessionControlSettings(schoolId, body),
    onSuccess: async () => {
      await Promise.all([
        qc.invalidateQueries({ queryKey: presenceKeys.settings(schoolId) }),
        qc.invalidateQueries({ queryKey: presenceKeys.displayState(schoolId) }),
        qc.invalidateQueries({ queryKey: directorDashboardKeys.all }),
      ]);
    },
  });
}

/** Asks the direction to authorise this screen, then fetches the screen's state again. */
export function useRequestQrDisplayPairing(schoolId: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: () => requestQrDisplayPairing(schoolId),
    onSuccess: () => qc.invalidateQueries({ queryKey: presenceKeys.displayState(schoolId) }),
  });
}

function useDeviceDecision<TVars>(schoolId: string, mutationFn: (vars: TVars) => Promise<unknown>) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn,
    onSuccess: async () => {
      await Promise.all([
        qc.invalidateQueries({ queryKey: presenceKeys.devices(schoolId) }),
        qc.invalidateQueries({ queryKey: presenceKeys.displayState(schoolId) }),
      ]);
    },
  });
}

export function useApproveQrDisplay(schoolId: string) {
  return useDeviceDecision(schoolId, ({ id, label }: { id: string; label: string }) => approveQrDisplay(schoolId, id, label));
}

export function useRevokeQrDisplay(schoolId: string) {
  return useDeviceDecision(schoolId, ({ id }: { id: string }) => revokeQrDisplay(schoolId, id));
}
