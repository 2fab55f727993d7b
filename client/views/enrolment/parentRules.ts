/** The smartphone selector's value for a flag: null is "unknown". */
export function smartphoneChoice(flag: boolean | null | undefined): 'yes' | 'no' | 'unknown' {
  return flag === true ? 'yes' : flag === false ? 'no' : 'unknown';
}

/** The flag sent for a selector value ("unknown" sends null, even when unchanged). */
export function smartphoneValue(choice: string): boolean | null {
  return choice === 'yes' ? true : choice === 'no' ? false : null;
}

export const smartphoneLabel = (flag: boolean | null | undefined) => ({ yes: 'Oui', no: 'Non', unknown: 'Inconnu' })[smartphoneChoice(flag)];

/** Placeholder addresses of accounts made without an e-mail, on the service's own domain: hidden in the details. */
export const SERVICE_MAIL_DOMAIN = 'norbela.local';

export function shownEmail(email: string | null | undefined, serviceDomain = SERVICE_MAIL_DOMAIN): string {
  if (!email?.trim()) return '-';
  return email.toLowerCase().endsWith(`@${serviceDomain}`) ? '-' : email;
}

/** "2 enfants", "1 enfant". */
export const childrenCount = (n: number) => `${n} ${n > 1 ? 'enfants' : 'enfant'}`;

/** "Déjà lié à KORA Luc, SAGBO Paul." names of a found student's parents. */
export function linkedParentsText(parents: { lastname: string; firstname: string }[]): string {
  return parents.map((p) => `${p.lastname} ${p.firstname}`.trim()).join(', ');
}

/** The found student's number shown after his names. */
export const foundNumber = (s: { idNumber?: string | null; educmasterNumber?: string | null }) => s.idNumber || s.educmasterNumber || 'sans matricule';
