import { usePageTitle } from '@/core/navigation';
import { RequestDecisionsView } from './RequestDecisionsView';

/** The direction decides the teachers' extra sessions (make-up lessons, tutorials). */
export function ExtraSessionsPage() {
  usePageTitle('Séances supplémentaires');
  return <RequestDecisionsView kind="extra" />;
}
