import { useQuery } from '@tanstack/react-query';
import { budgetQuery } from '../books.queries';
import { budgetLineOption } from '../bookRules';
import { ChoiceSelect } from './ChoiceSelect';

export interface BudgetLineSelectProps {
  id: string;
  schoolId: string;
  /** Revenue lines for money received, expense lines for money spent. */
  category: 'revenue' | 'expense';
  value: string | null;
  onChange: (value: string | null) => void;
  /** Loads the budget only while the dialog is open. */
  enabled?: boolean;
  help?: string;
}

/** "Ligne budgétaire": a line of the school's budget of the year, "{rubric} — {item}", or none. */
export function BudgetLineSelect({ id, schoolId, category, value, onChange, enabled = true, help = 'Alimente le réalisé du budget.' }: BudgetLineSelectProps) {
  const budget = useQuery({ ...budgetQuery(schoolId), enabled: enabled && !!schoolId });
  const lines = (category === 'revenue' ? budget.data?.budget?.revenueLines : budget.data?.budget?.expenseLines) ?? [];
  const none = category === 'revenue' ? ' (aucune ligne-recette au budget)' : ' (aucune ligne-dépense au budget)';
  return (
    <ChoiceSelect
      id={id}
      label="Ligne budgétaire"
      value={value}
      onChange={onChange}
      placeholder="Rattacher à une ligne"
      noneLabel="Aucune"
      help={`${help}${budget.isSuccess && lines.length === 0 ? none : ''}`}
      options={lines.map(budgetLineOption)}
    />
  );
}
