export { OfflineQueue, QUEUE_CHANGE_EVENT, MUTATION_PREFIX, OWNER_KEY, type QueuedMutation, type QueuedMethod, type QueuedStatus } from './queue';
export { isOnline, useNetworkStatus, NETWORK_CHANGE_EVENT, RECONNECTED_EVENT, type NetworkStatus } from './network';
export { checkQueueOwner, renameQueueOwner, otherAccountDeletedText } from './owner';
export {
  syncQueue,
  replayMutation,
  reportSyncResult,
  startQueueReplay,
  isSyncRunning,
  syncedText,
  failedText,
  ServerError,
  ValidationError,
  type SyncResult,
} from './sync';
export { useQueuedMutations, useQueueCount } from './useQueue';
export { OfflineBanner } from './OfflineBanner';
export { QueueBadge, type QueueBadgeProps } from './QueueBadge';
export { OfflineNotice, OfflineUnavailable, SavedFiguresNotice, savedFiguresText, DATA_UNKNOWN_OFFLINE, VIEW_UNAVAILABLE_OFFLINE } from './OfflineNotice';
export { useFreshAnswer, type FreshAnswer } from './freshAnswer';
