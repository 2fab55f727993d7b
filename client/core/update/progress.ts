/** Download progress of an update, from the host's events on the progress channel. */
export type UpdateEvent =
  | { event: 'Started'; data?: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

export interface DownloadProgress {
  total: number;
  received: number;
  /** 0 to 100; stays 0 while the size is unknown. */
  percent: number;
}

export const initialProgress: DownloadProgress = { total: 0, received: 0, percent: 0 };

function report(progress: DownloadProgress): DownloadProgress {
  if (progress.total <= 0) return progress;
  const percent = Math.round((progress.received / progress.total) * 100);
  return { ...progress, percent: Math.min(100, Math.max(0, percent)) };
}

/** Started sets the total (0 when absent), Progress adds its chunk, Finished reports total of total. */
export function applyUpdateEvent(progress: DownloadProgress, message: unknown): DownloadProgress {
  const event = message as UpdateEvent | null;
  switch (event?.event) {
    case 'Started':
      return report({ total: event.data?.contentLength ?? 0, received: 0, percent: progress.percent });
    case 'Progress':
      return report({ ...progress, received: progress.received + (event.data?.chunkLength ?? 0) });
    case 'Finished':
      return progress.total > 0 ? report({ ...progress, received: progress.total }) : progress;
    default:
      return progress;
  }
}
