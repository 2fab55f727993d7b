import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeToken } from '@/test/fakeServer';
import * as roles from './roles';
import { decodeTokenClaims } from './claims';
import { SessionStore } from './SessionStore';
import { applyServerRoles, ROLES_CHANGED_TEXT } from './RolesWatcher';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts }));

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  SessionStore.init();
});
afterEach(() => vi.clearAllMocks());

describe('homePathFor', () => {
  it.each([
    [['ROLE_TEACHER', 'ROLE_DIRECTOR'], '/dashboard', true],
    [['ROLE_TEACHER'], '/enseignant/dashboard', false],
    [['ROLE_CASHIER'], '/caisse/scolarites', false],
    [['ROLE_CASHIER', 'ROLE_ACCOUNTANT'], '/dashboard', false],
    [['ROLE_CASHIER', 'ROLE_TEACHER'], '/enseignant/dashboard', false],
    [['ROLE_PREFECT'], '/suivi-seances', false],
    [['ROLE_SUPERVISOR'], '/suivi-seances', false],
    [['ROLE_PREFECT', 'ROLE_DEAN'], '/dashboard', false],
    [['ROLE_ADMIN'], '/dashboard', false],
    [['ROLE_SECRETARY', 'ROLE_ACCOUNTANT'], '/dashboard', false],
    [[], '/dashboard', false],
    [undefined, '/dashboard', false],
  ])('%j → %s', (list, path, dual) => {
    expect(roles.homePathFor(list)).toBe(path);
    expect(roles.isDualRole(list)).toBe(dual);
  });

  it.each([
    [['ROLE_PREFECT'], '/dashboard'],
    [['ROLE_SUPERVISOR'], '/dashboard'],
    [['ROLE_TEACHER'], '/enseignant/dashboard'],
    [['ROLE_CASHIER'], '/caisse/scolarites'],
  ])('without the session monitoring screen in the build, %j lands on %s', (list, path) => {
    roles.setScreenAvailability((address) => address !== '/suivi-seances');
    try {
      expect(roles.homePathFor(list)).toBe(path);
    } finally {
      roles.setScreenAvailability(() => true);
    }
  });
});

describe('predicates', () => {
  const adminAdmitted = [
    'isDirector',
    'canLeadPedagogy',
    'canManageEnrolment',
    'isStaff',
    'canManageFinance',
    'canUseFeeDesk',
    'canFollowSessions',
    'canSeeRegistrations',
  ] as const;

  it.each(adminAdmitted)('ROLE_ADMIN alone satisfies %s', (name) => {
    expect(roles[name](['ROLE_ADMIN'])).toBe(true);
    expect(roles[name]([])).toBe(false);
  });

  it.each(['isTeacher', 'isCashier', 'isCashierOnly', 'isSupervisionOnly'] as const)('ROLE_ADMIN alone does not satisfy %s', (name) => {
    expect(roles[name](['ROLE_ADMIN'])).toBe(false);
  });

  it.each([
    ['canLeadPedagogy', ['ROLE_DEAN'], true],
    ['canLeadPedagogy', ['ROLE_SECRETARY'], false],
    ['canManageEnrolment', ['ROLE_SECRETARY'], true],
    ['canManageFinance', ['ROLE_ACCOUNTANT'], true],
    ['canManageFinance', ['ROLE_CASHIER'], false],
    ['canUseFeeDesk', ['ROLE_CASHIER'], true],
    ['canFollowSessions', ['ROLE_SUPERVISOR'], true],
    ['canFollowSessions', ['ROLE_ACCOUNTANT'], false],
    ['canSeeRegistrations', ['ROLE_CASHIER'], true],
    ['canSeeRegistrations', ['ROLE_TEACHER'], false],
    ['isStaff', ['ROLE_PREFECT'], true],
    ['isStaff', ['ROLE_CASHIER'], false],
    ['isCashierOnly', ['ROLE_CASHIER', 'ROLE_ADMIN'], false],
    ['isSupervisionOnly', ['ROLE_SUPERVISOR', 'ROLE_DIRECTOR'], false],
    ['isDirector', ['ROLE_FOUNDER'], true],
    ['isDirector', ['ROLE_DEAN'], false],
  ] as const)('%s(%j) = %s', (name, list, expected) => {
    expect(roles[name](list)).toBe(expected);
  });
});

describe('decodeTokenClaims', () => {
  it('reads accented UTF-8 claims from a base64url payload', () => {
    const token = makeToken({ roles: ['ROLE_DEAN'], firstname: 'Aïcha', lastname: 'Gbèdo', email: 'a@b.test' });
    expect(decodeTokenClaims(token)).toMatchObject({ roles: ['ROLE_DEAN'], firstname: 'Aïcha', lastname: 'Gbèdo', email: 'a@b.test' });
  });

  it.each([['not-a-token'], ['a.%%%.c'], [''], [makeToken({ firstname: 'X' })]])('gives an empty role list for %s', (token) => {
    expect(decodeTokenClaims(token).roles).toEqual([]);
  });
});

describe('SessionStore storage', () => {
  const session = { token: 't1', refresh_token: 'r1', roles: ['ROLE_CASHIER'], email: 'c@x.test' };

  it('keeps only auth_storage=session in persistent storage when not remembered', () => {
    SessionStore.setUser(session, false);
    expect(Object.keys(localStorage)).toEqual(['auth_storage']);
    expect(localStorage.getItem('auth_storage')).toBe('session');
    expect(sessionStorage.getItem('jwt_token')).toBe('t1');
    sessionStorage.clear(); // the application quits
    expect(SessionStore.init().status).toBe('Guest');
  });

  it('moves the three keys to persistent storage when remembered next time', () => {
    SessionStore.setUser(session, false);
    SessionStore.setUser({ ...session, token: 't2' }, true);
    expect(sessionStorage.length).toBe(0);
    expect(localStorage.getItem('auth_storage')).toBe('local');
    expect(localStorage.getItem('jwt_token')).toBe('t2');
    expect(localStorage.getItem('refresh_token')).toBe('r1');
    expect(JSON.parse(localStorage.getItem('auth')!).token).toBe('t2');
    expect(SessionStore.init()).toMatchObject({ status: 'Authenticated', session: { token: 't2' } });
  });

  it('keeps the chosen storage when remember is not given, and clears everything on sign-out', () => {
    SessionStore.setUser(session, false);
    SessionStore.setUser({ ...session, token: 't3' });
    expect(sessionStorage.getItem('jwt_token')).toBe('t3');
    expect(localStorage.getItem('jwt_token')).toBeNull();
    SessionStore.setUser(null);
    expect(localStorage.length + sessionStorage.length).toBe(0);
  });

  it.each([['{not json'], ['{"roles":[]}'], ['{"token":""}']])('ignores a stored auth of %s', (text) => {
    localStorage.setItem('auth', text);
    expect(SessionStore.init().status).toBe('Guest');
  });
});

describe('role changes', () => {
  it('shows the toast once for the same new role set returned twice', () => {
    SessionStore.setUser({ token: 't', roles: ['ROLE_SECRETARY'] }, true);
    expect(applyServerRoles(['ROLE_SECRETARY'])).toBe(false);
    expect(applyServerRoles(['ROLE_ACCOUNTANT', 'ROLE_SECRETARY'])).toBe(true);
    expect(applyServerRoles(['ROLE_SECRETARY', 'ROLE_ACCOUNTANT'])).toBe(false);
    expect(toasts.info).toHaveBeenCalledTimes(1);
    expect(toasts.info).toHaveBeenCalledWith(ROLES_CHANGED_TEXT, { icon: '🔑', duration: 6000 });
    expect(JSON.parse(localStorage.getItem('auth')!).roles).toEqual(['ROLE_ACCOUNTANT', 'ROLE_SECRETARY']);
  });
});
