import type { SettingsTabProps } from '../settings.types';
import { BankAccountsCard } from './BankAccountsCard';
import { ProvidersCard } from './ProvidersCard';

export function PaymentsTab({ schoolId }: SettingsTabProps) {
  return (
    <div className="space-y-6">
      <ProvidersCard schoolId={schoolId} />
      <BankAccountsCard schoolId={schoolId} />
    </div>
  );
}
