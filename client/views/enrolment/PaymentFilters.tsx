import { ALL, FilterBar, FilterSelect, RefreshButton, SearchField, SegmentedFilter } from '@/shared/list';

export const statusFilterOptions = [
  { value: '', label: 'Tous' },
  { value: 'completed', label: 'Complétés' },
  { value: 'pending', label: 'En attente' },
  { value: 'failed', label: 'Échoués' },
];

export const methodFilterOptions = [
  { value: ALL, label: 'Toutes méthodes' },
  { value: 'cash', label: 'Espèces' },
  { value: 'momo', label: 'Mobile Money' },
  { value: 'bank_transfer', label: 'Virement' },
  { value: 'check', label: 'Chèque' },
];

export interface PaymentFilterValues {
  status: string;
  method: string;
  search: string;
}

/** Status buttons, method selector, search and refresh of both payment lists. */
export function PaymentFilters({ values, onChange, onRefresh, refreshing, methods = methodFilterOptions }: {
  values: PaymentFilterValues;
  onChange: (change: Partial<PaymentFilterValues>) => void;
  onRefresh: () => void;
  refreshing: boolean;
  /** The method selector's choices (the desk's methods unless the list says otherwise). */
  methods?: { value: string; label: string }[];
}) {
  return (
    <FilterBar>
      <SegmentedFilter label="Statut" value={values.status} onChange={(status) => onChange({ status })} options={statusFilterOptions} />
      <FilterSelect label="Méthode" placeholder="Méthode" value={values.method} onChange={(method) => onChange({ method })} options={methods} />
      <SearchField value={values.search} onChange={(search) => onChange({ search })} placeholder="Rechercher..." className="max-w-xs" />
      <RefreshButton onClick={onRefresh} busy={refreshing} />
    </FilterBar>
  );
}
