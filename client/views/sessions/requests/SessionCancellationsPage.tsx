import { usePageTitle } from '@/core/navigation';
import { RequestDecisionsView } from './RequestDecisionsView';

/** The direction confirms or rejects the teachers' session cancellations. */
export function SessionCancellationsPage() {
  usePageTitle('Annulations de seances');
  return <RequestDecisionsView kind="cancellation" />;
}
