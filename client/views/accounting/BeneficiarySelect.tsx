import { useQuery } from '@tanstack/react-query';
import { Field } from '@/shared/form';
import { Select, SelectContent, SelectGroup, SelectItem, SelectLabel, SelectTrigger, SelectValue } from '@/shared/ui';
import { beneficiariesQuery } from './directory.queries';
import type { PayrollBeneficiary } from './directory.types';

export interface BeneficiarySelectProps {
  id?: string;
  schoolId: string;
  /** Loads the active beneficiaries only while its dialog is open. */
  enabled: boolean;
  value: { type: string; id: string } | null;
  /** The whole record chosen, or nothing. */
  onChange: (beneficiary: PayrollBeneficiary | null) => void;
  label?: string;
  error?: string;
  disabled?: boolean;
}

const keyOf = (b: { type: string; id: string }) => `${b.type}:${b.id}`;

/** "Bénéficiaire *": a teacher or an employee of the school, grouped by kind. */
export function BeneficiarySelect({ id = 'beneficiary', schoolId, enabled, value, onChange, label = 'Bénéficiaire', error, disabled }: BeneficiarySelectProps) {
  const query = useQuery({ ...beneficiariesQuery(schoolId, { activeOnly: true }), enabled: enabled && !!schoolId });
  const items = query.data?.items ?? [];
  const teachers = items.filter((b) => b.type === 'teacher');
  const employees = items.filter((b) => b.type === 'employee');
  const none = !query.isLoading && items.length === 0;
  return (
    <Field id={id} label={label} required error={error}>
      <Select
        value={value ? keyOf(value) : ''}
        onValueChange={(key) => onChange(items.find((b) => keyOf(b) === key) ?? null)}
        disabled={disabled || query.isLoading || none}
      >
        <SelectTrigger id={id} aria-invalid={!!error}>
          <SelectValue placeholder={none ? 'Aucun bénéficiaire actif' : 'Sélectionner un bénéficiaire'} />
        </SelectTrigger>
        <SelectContent>
          {teachers.length > 0 && (
            <SelectGroup>
              <SelectLabel>Enseignants</SelectLabel>
              {teachers.map((b) => (
                <SelectItem key={keyOf(b)} value={keyOf(b)}>
                  {b.name}
                </SelectItem>
              ))}
            </SelectGroup>
          )}
          {employees.length > 0 && (
            <SelectGroup>
              <SelectLabel>Employés</SelectLabel>
              {employees.map((b) => (
                <SelectItem key={keyOf(b)} value={keyOf(b)}>
                  {b.position ? `${b.name} · ${b.position}` : b.name}
                </SelectItem>
              ))}
            </SelectGroup>
          )}
        </SelectContent>
      </Select>
    </Field>
  );
}
