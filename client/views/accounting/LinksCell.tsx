import type { AccountRef, LineRef } from './books.types';

/** "Compte · Trésorerie · ▸ Ligne", or "-" when the entry is tied to none of them. */
export function LinksCell({ operationAccount, treasuryAccount, budgetLine }: { operationAccount: AccountRef | null; treasuryAccount: AccountRef | null; budgetLine: LineRef | null }) {
  if (!operationAccount && !treasuryAccount && !budgetLine) return <span className="text-slate-400">-</span>;
  return (
    <div className="space-y-0.5 text-xs text-slate-600">
      {operationAccount && <p>{operationAccount.label}</p>}
      {treasuryAccount && <p>{treasuryAccount.name}</p>}
      {budgetLine && <p className="text-brand">▸ {budgetLine.name}</p>}
    </div>
  );
}

