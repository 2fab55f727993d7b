import type { ProfileChanges, UserProfile } from './userProfile.service';

const EMAIL_SHAPE = /^\S+@\S+\.\S+$/;

export function trimProfile(values: ProfileChanges): ProfileChanges {
  return {
    firstname: values.firstname.trim(),
    lastname: values.lastname.trim(),
    email: values.email.trim(),
    phone: values.phone.trim(),
  };
}

/**
 * Saving is possible when names and phone are filled, the e-mail has the shape x@y.z, and at least one
 * value differs from the loaded profile (a missing value counting as empty).
 */
export function canSaveProfile(values: ProfileChanges, loaded: UserProfile | undefined): boolean {
  const v = trimProfile(values);
  if (!v.firstname || !v.lastname || !v.phone || !EMAIL_SHAPE.test(v.email)) return false;
  const fields = ['firstname', 'lastname', 'email', 'phone'] as const;
  return fields.some((f) => v[f] !== (loaded?.[f] ?? '').trim());
}

export interface PasswordFields {
  current: string;
  next: string;
  confirm: string;
}

export function passwordFormState({ current, next, confirm }: PasswordFields) {
  const tooShort = next.length > 0 && next.length < 8;
  const mismatch = confirm.length > 0 && confirm !== next;
  return { tooShort, mismatch, canSubmit: current.length > 0 && next.length >= 8 && confirm === next };
}

/** A teacher's weekly hours as the profile shows them, French decimals: 12 → "12h", 12.5 → "12,5h", none → "0h". */
export function weeklyHoursText(hours: number | null | undefined): string {
  const value = typeof hours === 'number' && Number.isFinite(hours) ? hours : 0;
  return `${value.toLocaleString('fr-FR', { maximumFractionDigits: 2, useGrouping: false })}h`;
}
