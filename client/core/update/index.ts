export { UpdatePrompt, UPDATE_CHECK_DELAY_MS } from './UpdatePrompt';
export { checkForUpdate, downloadAndInstall, restartApplication, type UpdateOffer, type FoundUpdate } from './updater';
export { applyUpdateEvent, initialProgress, type DownloadProgress, type UpdateEvent } from './progress';
