import { AccountSelect } from './AccountSelect';

export interface TreasurySelectProps {
  id: string;
  value: string | null;
  onChange: (value: string | null) => void;
  label?: string;
  disabled?: boolean;
}

/** The treasury account money leaves from: the "Mode de paiement" of the HR operations. */
export function TreasurySelect({ id, value, onChange, label = 'Mode de paiement', disabled }: TreasurySelectProps) {
  return <AccountSelect id={id} category="treasury" value={value} onChange={onChange} label={label} required disabled={disabled} />;
}
