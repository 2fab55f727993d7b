import { useQuery } from '@tanstack/react-query';
import { Field } from '@/shared/form';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { accountsQuery } from './directory.queries';
import type { AccountCategory } from './directory.types';

/** The value Radix gives the "none" choice: an empty value is reserved for "nothing selected". */
const NONE = '__none__';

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
    <Field id={id} label={label ?? t.label} required={required} error={error} help={help}>
      <Select value={value ?? (noneLabel ? NONE : '')} onValueChange={(v) => onChange(v === NONE ? null : v)} disabled={disabled || isLoading}>
        <SelectTrigger id={id} aria-invalid={!!error} aria-describedby={error ? `${id}-error` : undefined}>
          <SelectValue placeholder={items.length === 0 && !isLoading ? t.empty : (placeholder ?? t.placeholder)} />
        </SelectTrigger>
        <SelectContent>
          {noneLabel && <SelectItem value={NONE}>{noneLabel}</SelectItem>}
          {items.map((a) => (
            <SelectItem key={a.id} value={a.id}>
              {a.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </Field>
  );
}
