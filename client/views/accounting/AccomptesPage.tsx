import { HrOperationsScreen } from './HrOperationsScreen';
import { hrKinds } from './hrKinds';

export function AccomptesPage() {
  return <HrOperationsScreen settings={hrKinds.accomptes} />;
}
