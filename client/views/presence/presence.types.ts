/** The school's presence-control settings. */
export interface SessionControlSettings {
  geoDetectionEnabled: boolean;
  geoRadiusMeters: number;
  latitude: number | null;
  longitude: number | null;
  qrEnabled: boolean;
  qrRequiredAtClose: boolean;
  /** Read only: the server holds a secret for the rotating code. */
  hasQrSecret: boolean;
}

/** What a save sends: the six writable fields, and `regenerateQrSecret` to renew the secret. */
export interface SessionControlSettingsBody {
  geoDetectionEnabled: boolean;
  geoRadiusMeters: number;
  latitude: number | null;
  longitude: number | null;
  qrEnabled: boolean;
  qrRequiredAtClose: boolean;
  regenerateQrSecret?: true;
}

/** A screen's view of itself. */
export interface QrDisplayState {
  qrEnabled: boolean;
  deviceRecognized: boolean;
  /** `pending`, `active`, anything else: not authorised. */
  status: string;
  pairingCode: string | null;
  qr: { payload: string; timeStepSeconds: number } | null;
  deviceLabel: string | null;
}

export interface DeviceUser {
  name: string | null;
}

export interface PendingDevice {
  id: string;
  pairingCode: string;
  user: DeviceUser | null;
  requestedUserAgent: string | null;
  requestedAt: string;
  requestedIp: string | null;
  requestExpired: boolean;
}

export interface ActiveDevice {
  id: string;
  displayName: string;
  displaying: boolean;
  user: DeviceUser | null;
  approvedAt: string | null;
  approvedBy: string | null;
  lastSeenAt: string | null;
  lastSeenIp: string | null;
}

export interface RevokedDevice {
  id: string;
  displayName: string;
  user: DeviceUser | null;
  revokedAt: string | null;
  revokedBy: string | null;
}

export interface QrDisplayDevices {
  pending: PendingDevice[];
  active: ActiveDevice[];
  revoked: RevokedDevice[];
}

export interface FlaggedSession {
  id: string;
  sessionDate: string;
  scheduledStartTime: string | null;
  teacher: string | null;
  course: string | null;
  classroom: string | null;
  startCheckStatus: string;
  startCheckLabel: string;
  endCheckStatus: string;
  endCheckLabel: string;
  startDistanceMeters: number | null;
  endDistanceMeters: number | null;
  startQrDisplay: { label: string | null; account: string | null } | null;
  endQrDisplay: { label: string | null; account: string | null } | null;
}
