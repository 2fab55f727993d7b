import { usePageTitle } from './titleStore';

/** A route whose screen is not part of this build: the frame with its title and an empty content area. */
export function PendingView({ title }: { title?: string }) {
  usePageTitle(title);
  return <div data-testid="empty-view" className="min-h-[40vh]" />;
}
