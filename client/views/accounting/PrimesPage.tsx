import { HrOperationsScreen } from './HrOperationsScreen';
import { hrKinds } from './hrKinds';

export function PrimesPage() {
  return <HrOperationsScreen settings={hrKinds.primes} />;
}
