import { useState } from 'react';
import { Sparkles } from 'lucide-react';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import type { ImportDimension, ImportPlan } from '../imports.types';
import { IGNORE, NO_VALUE, dimensionValues, headersToReview, isSuggested } from '../importRules';

function Sparkle({ label }: { label: string }) {
  return <Sparkles aria-label={label} role="img" className="inline size-4 shrink-0 text-violet-500" />;
}

export function ColumnPanel({ plan, busy, onMap }: { plan: ImportPlan; busy: boolean; onMap: (raw: string, column: string | null) => void }) {
  const headers = headersToReview(plan.columns.headers);
  if (headers.length === 0) return null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Colonnes de votre fichier</CardTitle>
        <CardDescription>
          Vérifiez à quoi correspondent ces colonnes. Celles marquées <Sparkle label="Deviné" /> ont été devinées : confirmez-les ou changez-les. Rien n'est modifié dans votre fichier — la
          correspondance ne vaut que pour cet import.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-2">
        {headers.map((h) => (
          <div key={h.raw} className="grid grid-cols-1 items-center gap-2 sm:grid-cols-2">
            <span className="flex items-center gap-1 text-sm font-medium">
              {h.origin === 'ai' && <Sparkle label="Correspondance proposée automatiquement" />}
              {h.raw}
            </span>
            <Select value={h.origin === 'unmapped' || !h.column ? IGNORE : h.column} onValueChange={(v) => onMap(h.raw, v === IGNORE ? null : v)} disabled={busy}>
              <SelectTrigger aria-label={`Colonne pour ${h.raw}`}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={IGNORE}>Ignorer</SelectItem>
                {plan.columns.expected.map((c) => (
                  <SelectItem key={c} value={c}>
                    {c}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        ))}
        {plan.columns.missing.length > 0 && <p className="text-sm font-medium text-red-600">Colonnes indispensables encore absentes : {plan.columns.missing.join(', ')}</p>}
      </CardContent>
    </Card>
  );
}

function DateValue({ value, busy, onSend }: { value: string; busy: boolean; onSend: (text: string) => void }) {
  const [text, setText] = useState(value);
  const commit = () => {
    if (text.trim() !== value) onSend(text);
  };
  return (
    <Input
      inputMode="numeric"
      placeholder="JJ/MM/AAAA"
      value={text}
      disabled={busy}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === 'Enter') (e.target as HTMLInputElement).blur();
      }}
    />
  );
}

export function ValuePanel({ d, busy, onChange }: { d: ImportDimension; busy: boolean; onChange: (raw: string, value: string) => void }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>{d.label}</CardTitle>
        <CardDescription>
          {d.hint} Celles marquées <Sparkle label="Rapprochée" /> ont été rapprochées automatiquement : vérifiez-les.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-2">
        {dimensionValues(d).map((raw) => (
          <div key={raw} className="grid grid-cols-1 items-center gap-2 sm:grid-cols-2">
            <span className="flex items-center gap-1 text-sm">
              {isSuggested(d, raw) && <Sparkle label="Valeur proposée automatiquement" />}
              {raw}
            </span>
            {d.kind === 'date' ? (
              <DateValue key={d.overrides[raw] ?? ''} value={d.overrides[raw] ?? ''} busy={busy} onSend={(text) => onChange(raw, text)} />
            ) : (
              <Select value={d.overrides[raw] ?? NO_VALUE} onValueChange={(v) => onChange(raw, v === NO_VALUE ? '' : v)} disabled={busy}>
                <SelectTrigger aria-label={`Valeur pour ${raw}`}>
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  <SelectItem value={NO_VALUE}>Ne pas rattacher</SelectItem>
                  {d.candidates.map((c) => (
                    <SelectItem key={c} value={c}>
                      {c}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            )}
          </div>
        ))}
      </CardContent>
    </Card>
  );
}

