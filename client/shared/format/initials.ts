/**
 * Capital initials of a person: first letters of first and last name, else the first letter of the
 * e-mail, else "?".
 */
export function initials(firstname?: string | null, lastname?: string | null, email?: string | null): string {
  const first = firstname?.trim().charAt(0) ?? '';
  const last = lastname?.trim().charAt(0) ?? '';
  const fromNames = `${first}${last}`;
  if (fromNames) return fromNames.toLocaleUpperCase('fr');
  const fromEmail = email?.trim().charAt(0) ?? '';
  return fromEmail ? fromEmail.toLocaleUpperCase('fr') : '?';
}

/** "Prénom Nom", else the e-mail, else the fallback. */
export function displayName(firstname?: string | null, lastname?: string | null, email?: string | null, fallback = 'Utilisateur'): string {
  const name = [firstname?.trim(), lastname?.trim()].filter(Boolean).join(' ');
  return name || email?.trim() || fallback;
}
