import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { DateInput, Field, MoneyInput } from '@/shared/form';
import { PaidMonthsSelector } from './PaidMonthsSelector';
import { CONTRACT_TYPES, type ContractChoice } from './staffRules';
import type { ContractType } from './teacher.types';

interface Props {
  value: ContractChoice;
  onChange: (value: ContractChoice) => void;
  /** Heading of the section ("Contrat (optionnel)" unless the dialog says otherwise). */
  heading?: string;
  note?: string;
}

/** The optional contract of a new teacher: type, then salary and paid months for a permanent contract. */
export function ContractSection({ value, onChange, heading = 'Contrat (optionnel)', note }: Props) {
  const set = (change: Partial<ContractChoice>) => onChange({ ...value, ...change });
  return (
    <section className="space-y-3 rounded-lg border border-slate-200 bg-slate-50/60 p-4">
      <h4 className="text-sm font-semibold text-slate-800">{heading}</h4>
      {note && <p className="-mt-2 text-xs text-slate-500">{note}</p>}
      <Field id="contract-type" label="Type de contrat">
        <Select value={value.contractType || undefined} onValueChange={(v) => set({ contractType: v as ContractType })}>
          <SelectTrigger id="contract-type" aria-label="Type de contrat" className="bg-white">
            <SelectValue placeholder="Sélectionner un type" />
          </SelectTrigger>
          <SelectContent>
            {CONTRACT_TYPES.map((t) => (
              <SelectItem key={t.value} value={t.value}>
                {t.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </Field>
      {value.contractType === 'permanent' && (
        <>
          <Field id="contract-salary" label="Salaire mensuel (FCFA)">
            <MoneyInput id="contract-salary" placeholder="Ex: 150000" className="bg-white" value={value.salary} onValueChange={(typed) => set({ salary: typed })} />
          </Field>
          <PaidMonthsSelector value={value.paidMonths} onChange={(paidMonths) => set({ paidMonths })} />
        </>
      )}
      {value.contractType === 'vacataire' && <p className="text-xs text-slate-600">Le tarif horaire des vacataires se définit au niveau des affectations de classes.</p>}
      {value.contractType === 'ape' && <p className="text-xs text-slate-600">Les APE (Agents Permanents de l'État) ne sont pas payés par l'établissement.</p>}
      {value.contractType && (
        <Field id="contract-start" label="Date de début du contrat">
          <DateInput id="contract-start" className="bg-white" value={value.startDate} onValueChange={(typed) => set({ startDate: typed })} />
        </Field>
      )}
    </section>
  );
}
