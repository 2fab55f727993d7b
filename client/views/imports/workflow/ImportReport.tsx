import { Alert, Button, Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import type { ImportKind, ImportRunResult } from '../imports.types';
import { REPORT_TILES } from '../importRules';

export function ImportReport({ kind, result, onRestart }: { kind: ImportKind; result: ImportRunResult; onRestart: () => void }) {
  const errors = result.errors ?? [];
  return (
    <Card>
      <CardHeader>
        <CardTitle>Import terminé</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-3">
          {REPORT_TILES[kind].map(([field, label]) => (
            <div key={field} className="rounded-lg border border-slate-200 p-3 text-center" data-testid={`import-tile-${field}`}>
              <div className="text-2xl font-bold text-brand">{Number(result[field] ?? 0)}</div>
              <div className="text-xs text-slate-600">{label}</div>
            </div>
          ))}
        </div>
        {errors.length > 0 && (
          <Alert variant="error">
            {errors.length} ligne(s) en erreur pendant l'écriture :
            <ul className="mt-1 list-disc pl-5">
              {errors.slice(0, 10).map((e) => (
                <li key={e.line}>
                  Ligne {e.line} : {e.message}
                </li>
              ))}
            </ul>
          </Alert>
        )}
        <Button onClick={onRestart}>Nouvel import</Button>
      </CardContent>
    </Card>
  );
}

