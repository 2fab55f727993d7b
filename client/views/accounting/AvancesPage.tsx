import { HrOperationsScreen } from './HrOperationsScreen';
import { hrKinds } from './hrKinds';

export function AvancesPage() {
  return <HrOperationsScreen settings={hrKinds.avances} />;
}
