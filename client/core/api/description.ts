import { apiBaseUrl } from './baseUrl';

const verbs: Record<string, string> = { POST: 'Creation', PUT: 'Modification', PATCH: 'Modification', DELETE: 'Suppression' };

/** The line under which a queued write is listed: "Creation - payments". */
export function describeWrite(method: string, address: string): string {
  const base = apiBaseUrl();
  let path = base && address.startsWith(base) ? address.slice(base.length) : address;
  path = path.replace('/api/', '');
  return `${verbs[method] ?? method} - ${path}`;
}
