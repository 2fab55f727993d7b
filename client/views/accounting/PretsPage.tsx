import { HrOperationsScreen } from './HrOperationsScreen';
import { hrKinds } from './hrKinds';

export function PretsPage() {
  return <HrOperationsScreen settings={hrKinds.prets} />;
}
