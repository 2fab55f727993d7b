import { apiClient } from '@/core/api';
import { deviceHeaders } from './deviceToken';
import type { FlaggedSession, QrDisplayDevices, QrDisplayState, SessionControlSettings, SessionControlSettingsBody } from './presence.types';

const id = encodeURIComponent;

export function getSessionControlSettings(schoolId: string): Promise<SessionControlSettings> {
  return apiClient.get(`/api/schools/${id(schoolId)}/session-control-settings`);
}

export function saveSessionControlSettings(schoolId: string, body: SessionControlSettingsBody): Promise<unknown> {
  return apiClient.patch(`/api/schools/${id(schoolId)}/session-control-settings`, body, {
    offlineDescription: 'Réglages du contrôle de présence',
  });
}

export function getQrDisplayState(schoolId: string): Promise<QrDisplayState> {
  return apiClient.get(`/api/schools/${id(schoolId)}/qr-display`, { headers: deviceHeaders() });
}

/** Asks the direction to authorise this screen; never put in the offline queue. */
export function requestQrDisplayPairing(schoolId: string): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/qr-display/pairing`, undefined, {
    headers: deviceHeaders(),
    skipOfflineQueue: true,
  });
}

export function listQrDisplays(schoolId: string): Promise<QrDisplayDevices> {
  return apiClient.get(`/api/schools/${id(schoolId)}/session-control/qr-displays`);
}

export function approveQrDisplay(schoolId: string, deviceId: string, deviceLabel: string): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/session-control/qr-displays/${id(deviceId)}/approve`, { deviceLabel });
}

export function revokeQrDisplay(schoolId: string, deviceId: string): Promise<unknown> {
  return apiClient.post(`/api/schools/${id(schoolId)}/session-control/qr-displays/${id(deviceId)}/revoke`, {});
}

export function listFlaggedSessions(schoolId: string): Promise<{ items: FlaggedSession[] }> {
  return apiClient.get(`/api/schools/${id(schoolId)}/session-control/flagged-sessions`);
}
