export { ApiClient, apiClient, setSessionEndedHandler, type RequestOptions, type HttpMethod, type ApiDocument } from './ApiClient';
export { OFFLINE_QUEUED_TEXT, CONNECTION_LOST_QUEUED_TEXT, OFFLINE_FILE_TEXT, CONNECTION_LOST_FILE_TEXT } from './ApiClient';
export { ApiError, isApiError, isNetworkFailure, messageFromBody, NO_ANSWER_TEXT } from './ApiError';
export { apiBaseUrl, resolveUrl, uploadUrl } from './baseUrl';
export { describeWrite } from './description';
export { refreshAccessToken } from './refresh';
export { hostBridge, type NorbelaHostBridge } from './hostBridge';
export { openDocument, saveDocument, fileSlug, DOCUMENT_URL_LIFETIME_MS, DOCUMENT_WINDOW_REFUSED } from './documents';
