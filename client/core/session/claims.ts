export interface TokenClaims {
  roles: string[];
  firstname?: string;
  lastname?: string;
  email?: string;
  /** Stable user id when the server puts one in the token. */
  sub?: string;
}

function base64UrlDecode(part: string): string {
  const base64 = part.replace(/-/g, '+').replace(/_/g, '/');
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

/** Reads the payload of a JSON Web Token without checking it; any fault gives an empty role list. */
export function decodeTokenClaims(token: string | null | undefined): TokenClaims {
  try {
    const part = (token ?? '').split('.')[1];
    if (!part) return { roles: [] };
    const payload: unknown = JSON.parse(base64UrlDecode(part));
    if (!payload || typeof payload !== 'object') return { roles: [] };
    const p = payload as Record<string, unknown>;
    const text = (v: unknown) => (typeof v === 'string' ? v : undefined);
    return {
      roles: Array.isArray(p.roles) ? p.roles.filter((r): r is string => typeof r === 'string') : [],
      firstname: text(p.firstname),
      lastname: text(p.lastname),
      email: text(p.email),
      sub: text(p.sub),
    };
  } catch {
    return { roles: [] };
  }
}
