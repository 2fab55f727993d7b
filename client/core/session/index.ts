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
export { login, logout, logoutAndReload, resetSession, requestPasswordReset, resetPassword, type LoginAnswer } from './auth';
export { RolesWatcher, applyServerRoles, ROLES_CHANGED_TEXT, ROLES_POLL_MS } from './RolesWatcher';
// The screens LoginPage, ForgotPasswordPage and ResetPasswordPage are loaded lazily from their own modules
// ('@/core/session/LoginPage'…) so that nothing pulls their form libraries into the start chunk.
