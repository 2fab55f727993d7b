import type { BadgeVariant } from '@/shared/ui';
import type { SessionControlSettingsBody } from './presence.types';

/** The view's tabs, kept in the address's `tab` parameter; the first one opens by default. */
export const SESSION_CONTROL_TABS = [
  { code: 'settings', label: 'Réglages' },
  { code: 'qr', label: 'QR en direct' },
  { code: 'devices', label: 'Appareils autorisés' },
  { code: 'flagged', label: 'Séances signalées' },
] as const;

export type SessionControlTab = (typeof SESSION_CONTROL_TABS)[number]['code'];

/** The open tab for an address's `tab` value: a missing or unknown value opens the first tab. */
export function activeSessionControlTab(value: string | null): SessionControlTab {
  const found = SESSION_CONTROL_TABS.find((t) => t.code === value);
  return found ? found.code : SESSION_CONTROL_TABS[0].code;
}

export const DEFAULT_RADIUS_METERS = 250;

/** The radius sent: the typed number, or 250 when the field is empty, not a number or 0. */
export function radiusToSend(text: string): number {
  const trimmed = text.trim();
  const n = trimmed === '' ? NaN : Number(trimmed.replace(',', '.'));
  return Number.isFinite(n) && n !== 0 ? n : DEFAULT_RADIUS_METERS;
}

/** A coordinate sent: null when the field is empty (or holds no number), else the number. */
export function coordinateToSend(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const n = Number(trimmed.replace(',', '.'));
  return Number.isFinite(n) ? n : null;
}

/** The settings form as typed. */
export interface SettingsForm {
  geoDetectionEnabled: boolean;
  geoRadiusMeters: string;
  latitude: string;
  longitude: string;
  qrEnabled: boolean;
  qrRequiredAtClose: boolean;
}

export function settingsBody(form: SettingsForm, regenerate = false): SessionControlSettingsBody {
  return {
    geoDetectionEnabled: form.geoDetectionEnabled,
    geoRadiusMeters: radiusToSend(form.geoRadiusMeters),
    latitude: coordinateToSend(form.latitude),
    longitude: coordinateToSend(form.longitude),
    qrEnabled: form.qrEnabled,
    qrRequiredAtClose: form.qrRequiredAtClose,
    ...(regenerate ? { regenerateQrSecret: true as const } : {}),
  };
}

/** Detection on while the school's position is incomplete: nothing can be checked. */
export function missingPositionWarning(form: SettingsForm): boolean {
  return form.geoDetectionEnabled && (form.latitude.trim() === '' || form.longitude.trim() === '');
}

/** A position reading written with six decimals. */
export function coordinateText(value: number): string {
  return value.toFixed(6);
}

const ALARM_STATUSES = new Set([
  'out_of_zone',
  'gps_unavailable',
  'offline_unverified',
  'started_by_staff',
  'qr_verified_out_of_zone',
  'qr_verified_no_gps',
]);

/** How a check status is shown: none for `not_checked` ("—"), red for the alarm set, neutral otherwise. */
export function checkBadgeVariant(status: string | null | undefined): BadgeVariant | null {
  if (!status || status === 'not_checked') return null;
  return ALARM_STATUSES.has(status) ? 'danger' : 'muted';
}
