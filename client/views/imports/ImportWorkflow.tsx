import { useRef, useState, type ReactNode } from 'react';
import { Check, Download, FileUp, Smartphone, Sparkles } from 'lucide-react';
import { saveDocument } from '@/core/api';
import { formatNumber } from '@/shared/format';
import { toast } from '@/shared/toast';
import { Alert, Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Spinner, cn } from '@/shared/ui';
import { useRunImport, useUpdateImportPlan, useValidateImportFile } from './imports.queries';
import { downloadImportTemplate, type PlanUpdate } from './imports.service';
import type { ImportDimension, ImportKind, ImportPlan, ImportRow, ImportRunResult } from './imports.types';
import {
  GENERIC_ERROR,
  IGNORE,
  NO_VALUE,
  REPORT_TILES,
  STEP_NUMBER,
  STEP_PERCENT,
  TEMPLATE_FAILED,
  TEMPLATE_NAMES,
  WRONG_FILE,
  buildColumnMapping,
  buildValueOverrides,
  dimensionValues,
  dimensionsToShow,
  errorsAlert,
  headersToReview,
  isCsvFileName,
  isSuggested,
  isYesValue,
  parentContact,
  runLabel,
  summaryBadges,
  type ImportStep,
} from './importRules';

const failure = (error: unknown) => (error instanceof Error && error.message ? error.message : GENERIC_ERROR);

function Code({ children }: { children: ReactNode }) {
  return <code className="rounded bg-slate-100 px-1 py-0.5 text-xs text-slate-800">{children}</code>;
}

function uploadTexts(kind: ImportKind): { title: string; text: ReactNode } {
  if (kind === 'students')
    return {
      title: 'Importer les élèves',
      text: (
        <>
          Téléchargez le modèle, remplissez-le, puis importez-le. Les classes doivent déjà exister (onglet Classes). Les colonnes parent sont optionnelles : renseignées, le compte parent est créé en
          même temps ; vides, l'élève est créé seul. La colonne <Code>parent_smartphone</Code> (oui/non) indique si le parent possède un smartphone.
        </>
      ),
    };
  if (kind === 'teachers')
    return {
      title: 'Importer les enseignants',
      text: (
        <>
          Téléchargez le modèle, remplissez-le, puis importez-le. Chaque enseignant est rattaché à l'école pour l'année en cours. Les matières sont reliées aux cours existants ; le contrat (type +
          salaire) est optionnel. Les colonnes <Code>npi</Code>, <Code>ifu</Code> et <Code>ifu_commercial</Code> (oui/non) sont obligatoires. Les comptes créés n'ont pas de mot de passe : chaque
          nouvel enseignant reçoit par e-mail un lien pour choisir le sien.
        </>
      ),
    };
  return {
    title: 'Importer les frais de scolarité',
    text: (
      <>
        Téléchargez le modèle, remplissez-le, puis importez-le. Chaque ligne définit, pour une classe existante, les frais de scolarité et d'inscription de l'année en cours. La colonne{' '}
        <Code>tranches</Code> (optionnelle) décrit un échéancier : <Code>montant:AAAA-MM-JJ</Code> séparés par <Code>|</Code> (la somme doit égaler la scolarité). Une classe déjà paramétrée est mise à
        jour.
      </>
    ),
  };
}

function ProgressHeader({ step }: { step: ImportStep }) {
  const percent = STEP_PERCENT[step];
  return (
    <div className="space-y-1">
      <div className="flex justify-between text-xs text-slate-600">
        <span>Étape {STEP_NUMBER[step]} / 3</span>
        <span>{percent}%</span>
      </div>
      <div className="h-2 overflow-hidden rounded-full bg-slate-200" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className="h-full rounded-full bg-brand transition-all" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

function Sparkle({ label }: { label: string }) {
  return <Sparkles aria-label={label} role="img" className="inline size-4 shrink-0 text-violet-500" />;
}

function UploadStep({ kind, schoolId, onPlan }: { kind: ImportKind; schoolId: string; onPlan: (plan: ImportPlan) => void }) {
  const picker = useRef<HTMLInputElement>(null);
  const validate = useValidateImportFile(schoolId, kind, { onSuccess: onPlan, onError: (e) => toast.error(failure(e)) });
  const [downloading, setDownloading] = useState(false);
  const texts = uploadTexts(kind);
  const template = async () => {
    setDownloading(true);
    try {
      saveDocument(await downloadImportTemplate(schoolId, kind), TEMPLATE_NAMES[kind]);
    } catch {
      toast.error(TEMPLATE_FAILED);
    } finally {
      setDownloading(false);
    }
  };
  const chosen = (file: File | undefined) => {
    if (picker.current) picker.current.value = '';
    if (!file) return;
    if (!isCsvFileName(file.name)) {
      toast.error(WRONG_FILE);
      return;
    }
    validate.mutate(file);
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>{texts.title}</CardTitle>
        <CardDescription>{texts.text}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-wrap gap-3">
        <Button variant="outline" onClick={() => void template()} disabled={downloading}>
          {downloading ? <Spinner /> : <Download className="size-4" />}
          Télécharger le modèle CSV
        </Button>
        <Button onClick={() => picker.current?.click()} disabled={validate.isPending}>
          {validate.isPending ? <Spinner /> : <FileUp className="size-4" />}
          Choisir un fichier CSV
        </Button>
        <input ref={picker} type="file" accept=".csv,text/csv" className="hidden" data-testid="import-file" onChange={(e) => chosen(e.target.files?.[0])} />
      </CardContent>
    </Card>
  );
}

function ColumnPanel({ plan, busy, onMap }: { plan: ImportPlan; busy: boolean; onMap: (raw: string, column: string | null) => void }) {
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

function ValuePanel({ d, busy, onChange }: { d: ImportDimension; busy: boolean; onChange: (raw: string, value: string) => void }) {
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

function Normalized({ row, field }: { row: ImportRow; field: string }) {
  const n = row.normalized?.[field];
  if (!n) return null;
  return (
    <div className="text-xs text-slate-500">
      {n.from} → {n.to}
    </div>
  );
}

const text = (v: unknown) => (typeof v === 'string' ? v : v == null ? '' : String(v));

function Cell({ row, field, children }: { row: ImportRow; field?: string; children: ReactNode }) {
  return (
    <td className="px-3 py-2 align-top">
      {children}
      {field && <Normalized row={row} field={field} />}
    </td>
  );
}

function kindColumns(kind: ImportKind): string[] {
  if (kind === 'students') return ['Nom', 'Prénoms', 'Naissance', 'Classe', 'Parent'];
  if (kind === 'teachers') return ['Nom', 'Prénoms', 'Email', 'IFU', 'Matières', 'Contrat'];
  return ['Classe', 'Scolarité', 'Inscription', 'Tranches'];
}

function KindCells({ kind, row }: { kind: ImportKind; row: ImportRow }) {
  if (kind === 'students') {
    const contact = parentContact(row);
    return (
      <>
        <Cell row={row} field="nom">{text(row.nom)}</Cell>
        <Cell row={row} field="prenoms">{text(row.prenoms)}</Cell>
        <Cell row={row} field="date_naissance">{text(row.date_naissance)}</Cell>
        <Cell row={row} field="classe">{text(row.classe)}</Cell>
        <Cell row={row}>
          {row.hasParent ? (
            <span className="flex items-center gap-1">
              <Check className="size-4 text-emerald-600" aria-hidden />
              {contact}
              {isYesValue(row.parent_smartphone) && <Smartphone aria-label="A un smartphone" role="img" className="size-4 text-slate-600" />}
            </span>
          ) : (
            '—'
          )}
        </Cell>
      </>
    );
  }
  if (kind === 'teachers')
    return (
      <>
        <Cell row={row} field="nom">{text(row.nom)}</Cell>
        <Cell row={row} field="prenoms">{text(row.prenoms)}</Cell>
        <Cell row={row} field="email">{text(row.email)}</Cell>
        <Cell row={row} field="ifu">
          {text(row.ifu) || '—'}
          {text(row.ifu) && isYesValue(row.ifu_commercial) && (
            <Badge variant="muted" className="ml-1">
              Comm.
            </Badge>
          )}
        </Cell>
        <Cell row={row} field="matieres">{text(row.matieres) || '—'}</Cell>
        <Cell row={row} field="type_contrat">{row.hasContract ? text(row.type_contrat).toUpperCase() : '—'}</Cell>
      </>
    );
  const count = Number(row.installmentsCount ?? 0);
  return (
    <>
      <Cell row={row} field="classe">
        {text(row.classroom) || text(row.classe)}
        {Boolean(row.isExisting) && <div className="text-xs text-slate-500">déjà paramétrée</div>}
      </Cell>
      <Cell row={row}>{row.amount == null ? '' : formatNumber(row.amount as number)}</Cell>
      <Cell row={row}>{row.registrationFee == null ? '' : formatNumber(row.registrationFee as number)}</Cell>
      <Cell row={row}>{count > 0 ? <span className="text-orange-600">{count} tranche(s)</span> : '—'}</Cell>
    </>
  );
}

function PreviewTable({ kind, rows }: { kind: ImportKind; rows: ImportRow[] }) {
  return (
    <div className="max-h-[28rem] overflow-auto rounded-lg border border-slate-200">
      <table className="w-full text-sm">
        <thead className="sticky top-0 bg-slate-50 text-left text-xs text-slate-600">
          <tr>
            <th className="px-3 py-2">Ligne</th>
            {kindColumns(kind).map((c) => (
              <th key={c} className="px-3 py-2">
                {c}
              </th>
            ))}
            <th className="px-3 py-2">Statut</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.line} className={cn('border-t border-slate-100', row.status === 'error' && 'bg-red-50')} data-testid={`import-row-${row.line}`}>
              <td className="px-3 py-2 align-top">{row.line}</td>
              <KindCells kind={kind} row={row} />
              <td className="px-3 py-2 align-top">
                {row.status === 'valid' ? <span className="font-medium text-emerald-700">OK</span> : <span className="text-red-700">{row.messages.join(' ')}</span>}
                {row.warnings.length > 0 && <div className="text-amber-700">{row.warnings.join(' ')}</div>}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

const BADGE_VARIANT = { muted: 'muted', success: 'success', danger: 'danger', warning: 'warning', info: 'info' } as const;

function ReviewStep({ kind, schoolId, plan, onPlan, onDone, onRestart }: { kind: ImportKind; schoolId: string; plan: ImportPlan; onPlan: (p: ImportPlan) => void; onDone: (r: ImportRunResult) => void; onRestart: () => void }) {
  const update = useUpdateImportPlan(schoolId, kind, { onSuccess: onPlan, onError: (e) => toast.error(failure(e)) });
  const run = useRunImport(schoolId, kind, { onSuccess: onDone, onError: (e) => toast.error(failure(e)) });
  const busy = update.isPending || run.isPending;
  const send = (body: PlanUpdate) => update.mutate({ planId: plan.planId, body });
  const dims = dimensionsToShow(plan.dimensions);
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap gap-2">
        {summaryBadges(kind, plan.summary).map((b) => (
          <Badge key={b.text} variant={BADGE_VARIANT[b.tone]}>
            {b.text}
          </Badge>
        ))}
      </div>
      {plan.summary.errors > 0 && <Alert variant="error">{errorsAlert(kind)}</Alert>}
      <ColumnPanel plan={plan} busy={busy} onMap={(raw, column) => send({ columnMapping: buildColumnMapping(plan.columns.headers, raw, column) })} />
      {dims.map((d) => (
        <ValuePanel key={d.column} d={d} busy={busy} onChange={(raw, value) => send({ valueOverrides: buildValueOverrides(plan.dimensions, d.column, raw, value) })} />
      ))}
      {run.isPending && (
        <div className="space-y-1" aria-live="polite">
          <p className="text-sm text-slate-600">Import en cours…</p>
          <div className="h-2 overflow-hidden rounded-full bg-slate-200" role="progressbar" aria-label="Import en cours">
            <div className="h-full w-1/3 animate-pulse rounded-full bg-brand" />
          </div>
        </div>
      )}
      <PreviewTable kind={kind} rows={plan.rows} />
      <div className="flex flex-wrap justify-end gap-3">
        <Button variant="outline" onClick={onRestart} disabled={run.isPending}>
          Changer de fichier
        </Button>
        <Button onClick={() => run.mutate(plan.planId)} disabled={plan.summary.valid === 0 || busy}>
          {run.isPending && <Spinner />}
          {runLabel(kind, plan.summary.valid)}
        </Button>
      </div>
    </div>
  );
}

function Report({ kind, result, onRestart }: { kind: ImportKind; result: ImportRunResult; onRestart: () => void }) {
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

/** One import (students, teachers or fees): upload and analysis, review and corrections, run and report. */
export function ImportWorkflow({ kind, schoolId }: { kind: ImportKind; schoolId: string }) {
  const [plan, setPlan] = useState<ImportPlan | null>(null);
  const [result, setResult] = useState<ImportRunResult | null>(null);
  const step: ImportStep = result ? 'done' : plan ? 'review' : 'upload';
  const restart = () => {
    setPlan(null);
    setResult(null);
  };
  return (
    <div className="space-y-4">
      <ProgressHeader step={step} />
      {step === 'upload' && <UploadStep kind={kind} schoolId={schoolId} onPlan={setPlan} />}
      {step === 'review' && plan && <ReviewStep kind={kind} schoolId={schoolId} plan={plan} onPlan={setPlan} onDone={setResult} onRestart={restart} />}
      {step === 'done' && result && <Report kind={kind} result={result} onRestart={restart} />}
    </div>
  );
}
