export {
  SessionStore,
  useSessionState,
  readAccessToken,
  readRefreshToken,
  clearStoredSession,
  AUTH_KEY,
  JWT_KEY,
  REFRESH_KEY,
  AUTH_STORAGE_KEY,
  type StoredSession,
  type SessionStatus,
  type SessionState,
} from './SessionStore';
export { decodeTokenClaims, type TokenClaims } from './claims';
export * from './roles';
export { useSession } from './useSession';
export { useDocumentTitle } from './useDocumentTitle';
export { login, logout, logoutAndReload, resetSession, requestPasswordReset, resetPassword, type LoginAnswer } from './auth';
export { RolesWatcher, applyServerRoles, ROLES_CHANGED_TEXT, ROLES_POLL_MS } from './RolesWatcher';
