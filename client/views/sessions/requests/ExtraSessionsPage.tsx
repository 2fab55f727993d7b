import { usePageTitle } from '@/core/navigation';
import { RequestDecisionsView } from './RequestDecisionsView';

/** The direction decides the teachers' extra sessions (make-up lessons, tutorials). */
export function ExtraSessionsPage() {
  usePageTitle('Seances supplementaires');
  return <RequestDecisionsView kind="extra" />;
}
