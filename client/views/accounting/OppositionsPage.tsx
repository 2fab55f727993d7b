import { HrOperationsScreen } from './HrOperationsScreen';
import { hrKinds } from './hrKinds';

export function OppositionsPage() {
  return <HrOperationsScreen settings={hrKinds.oppositions} />;
}
