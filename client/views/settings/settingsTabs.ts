import type { ComponentType } from 'react';
import { RegistrationSettingsTab } from './registration/RegistrationSettingsTab';
import { FeesTab } from './FeesTab';
import { PaymentsTab } from './payments/PaymentsTab';
import { SeriesTab } from './SeriesTab';
import { RecruitmentTab } from './RecruitmentTab';
import { PayrollSettingsTab } from './PayrollSettingsTab';
import type { SettingsTabProps } from './settings.types';

export type { SettingsTabProps };

export interface SettingsTab {
  /** Value of the address's `tab` parameter. */
  code: string;
  label: string;
  /** Position among the tabs (ascending). */
  order: number;
  component: ComponentType<SettingsTabProps>;
}

/**
 * The tabs of `/parametres`. A tab is one line here; the page sorts them by `order`:
 * registrations 10, series 20, fees 30, payments 40, recruitment 50, payroll 60.
 */
export const settingsTabs: SettingsTab[] = [
  { code: 'registrations', label: 'Inscriptions', order: 10, component: RegistrationSettingsTab },
  { code: 'fees', label: 'Frais de scolarite', order: 30, component: FeesTab },
  { code: 'payments', label: 'Paiements', order: 40, component: PaymentsTab },
  { code: 'series', label: 'Séries / Filières', order: 20, component: SeriesTab },
  { code: 'recruitment', label: 'Recrutement', order: 50, component: RecruitmentTab },
  { code: 'payroll', label: 'Remunerations', order: 60, component: PayrollSettingsTab },
];

export const DEFAULT_SETTINGS_TAB = 'registrations';

/** The tabs in display order. */
export function orderedTabs(tabs: SettingsTab[] = settingsTabs): SettingsTab[] {
  return [...tabs].sort((a, b) => a.order - b.order);
}

/** The active tab of an address: a missing or unknown value gives "registrations". */
export function activeTabCode(value: string | null, tabs: SettingsTab[] = settingsTabs): string {
  return value && tabs.some((t) => t.code === value) ? value : DEFAULT_SETTINGS_TAB;
}
