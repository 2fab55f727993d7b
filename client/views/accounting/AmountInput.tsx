import { Field } from '@/shared/form';
import { Input } from '@/shared/ui';

/** "Montant *" in whole francs, with its unit; an emptied field counts as 0. */
export function AmountInput({ id, value, onChange, label = 'Montant' }: { id: string; value: string; onChange: (value: string) => void; label?: string }) {
  return (
    <Field id={id} label={label} required>
      <div className="relative">
        <Input id={id} inputMode="numeric" value={value} onChange={(e) => onChange(e.target.value.replace(/[^\d\s]/g, ''))} className="pr-16" />
        <span className="pointer-events-none absolute top-1/2 right-3 -translate-y-1/2 text-xs font-medium text-slate-500">FCFA</span>
      </div>
    </Field>
  );
}
