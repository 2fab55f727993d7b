import { useQuery } from '@tanstack/react-query';
import { accountsQuery } from './directory.queries';
import type { AccountCategory } from './directory.types';
import { ChoiceSelect } from './shared/ChoiceSelect';

const texts: Record<AccountCategory, { label: string; placeholder: string; empty: string }> = {
  treasury: { label: 'Mode de paiement', placeholder: 'Compte de trésorerie', empty: 'Aucun compte de trésorerie' },
  revenue: { label: 'Compte de recette', placeholder: 'Sélectionner un compte', empty: 'Aucun compte de recette' },
  expense: { label: 'Compte de dépense', placeholder: 'Sélectionner un compte', empty: 'Aucun compte de dépense' },
};

export interface AccountSelectProps {
  id: string;
  category: AccountCategory;
  value: string | null;
  onChange: (value: string | null) => void;
  label?: string;
  required?: boolean;
  /** Offers "Aucun" to clear the choice (optional accounts). */
  noneLabel?: string;
  error?: string;
  disabled?: boolean;
  /** Replaces the category's placeholder. */
  placeholder?: string;
  help?: string;
}

/** An account of the catalogue, by category; the treasury one is the "Mode de paiement" of the operations. */
export function AccountSelect({ id, category, value, onChange, label, required, noneLabel, error, disabled, placeholder, help }: AccountSelectProps) {
  const { data, isLoading } = useQuery(accountsQuery(category));
  const items = data?.items ?? [];
  const t = texts[category];
  return (
    <ChoiceSelect
      id={id}
      label={label ?? t.label}
      value={value}
      onChange={onChange}
      options={items.map((a) => ({ value: a.id, label: a.label }))}
      placeholder={items.length === 0 && !isLoading ? t.empty : (placeholder ?? t.placeholder)}
      noneLabel={noneLabel}
      help={help}
      required={required}
      disabled={disabled || isLoading}
      error={error}
    />
  );
}
