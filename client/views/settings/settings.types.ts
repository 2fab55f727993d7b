import type { School } from '@/core/context';

export interface RegistrationSettings {
  id: string;
  onlineRegistrationEnabled: boolean;
  preRegistrationRequired: boolean;
  accountingEnabled: boolean;
  registrationStartAt: string | null;
  registrationEndAt: string | null;
}

export interface RequiredDocument {
  id: string;
  name: string;
  description: string | null;
  isRequired: boolean;
}

export interface Installment {
  number: number;
  amount: number;
  label: string;
  dueDate: string | null;
}

export interface ClassroomFee {
  classroomId: string;
  classroomFullName: string;
  level: string;
  registrationFee: number | null;
  tuitionFee: number | null;
  installments: Installment[];
  firstInstallmentMandatory: boolean;
  firstInstallmentFor: 'all' | 'new_only';
}

export interface ProviderField {
  label: string;
  required: boolean;
  type: string;
  placeholder?: string;
}

export interface PaymentProvider {
  provider: string;
  label: string;
  description: string;
  enabled: boolean;
  sandbox: boolean;
  config: Record<string, string>;
  configFields: Record<string, ProviderField>;
  hasRequiredConfig: boolean;
  disabledGlobally: boolean;
}

export interface BankAccount {
  id: string;
  bankName: string;
  accountName: string;
  accountNumber: string;
  iban?: string | null;
  bic?: string | null;
}

/** What every tab of the settings page receives: the chosen school and year. */
export interface SettingsTabProps {
  schoolId: string;
  school: School;
  yearId: string;
}
