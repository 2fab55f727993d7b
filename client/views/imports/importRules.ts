import type { ImportDimension, ImportHeader, ImportKind, ImportPlan } from './imports.types';

export type ImportStep = 'upload' | 'review' | 'done';

export const STEP_NUMBER: Record<ImportStep, number> = { upload: 1, review: 2, done: 3 };
export const STEP_PERCENT: Record<ImportStep, number> = { upload: 33, review: 66, done: 100 };

export const GENERIC_ERROR = 'Une erreur s\'est produite';
export const WRONG_FILE = 'Fournissez un fichier CSV.';
export const TEMPLATE_FAILED = 'Impossible de télécharger le modèle';
export const IGNORE = '__ignore__';
export const NO_VALUE = '__none__';

/** A cell means yes when, trimmed and lower-cased, it is one of these. */
const YES = new Set(['oui', 'o', 'yes', 'y', '1', 'true', 'vrai', 'x']);
export function isYesValue(value: unknown): boolean {
  return typeof value === 'string' && YES.has(value.trim().toLowerCase());
}

/** The text after the last dot, lower-cased, must be csv or txt. */
export function isCsvFileName(name: string): boolean {
  const dot = name.lastIndexOf('.');
  const ext = dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  return ext === 'csv' || ext === 'txt';
}

/** Headers the user should look at: not mapped, or mapped by a guess. */
export function headersToReview(headers: ImportHeader[]): ImportHeader[] {
  return headers.filter((h) => h.origin === 'unmapped' || h.origin === 'ai');
}

/** The whole mapping: every header that is mapped, then the changed one set (or removed for "Ignorer"). */
export function buildColumnMapping(headers: ImportHeader[], raw: string, column: string | null): Record<string, string> {
  const mapping: Record<string, string> = {};
  for (const h of headers) if (h.origin !== 'unmapped' && h.column) mapping[h.raw] = h.column;
  if (column) mapping[raw] = column;
  else delete mapping[raw];
  return mapping;
}

/** The values a dimension's panel lists: the pending ones, then the overridden ones not pending. */
export function dimensionValues(d: ImportDimension): string[] {
  return [...d.pending, ...Object.keys(d.overrides).filter((raw) => !d.pending.includes(raw))];
}

export function dimensionsToShow(dimensions: ImportDimension[]): ImportDimension[] {
  return dimensions.filter((d) => dimensionValues(d).length > 0);
}

/** Every dimension's overrides, with `raw` of `column` set to the trimmed value, or removed when empty. */
export function buildValueOverrides(dimensions: ImportDimension[], column: string, raw: string, value: string): Record<string, Record<string, string>> {
  const out: Record<string, Record<string, string>> = {};
  for (const d of dimensions) {
    const copy = { ...d.overrides };
    if (d.column === column) {
      const v = value.trim();
      if (v) copy[raw] = v;
      else delete copy[raw];
    }
    out[d.column] = copy;
  }
  return out;
}

/** Whether the current override of a value is the server's own proposal. */
export function isSuggested(d: ImportDimension, raw: string): boolean {
  const current = d.overrides[raw];
  return Boolean(current) && current === d.suggested[raw];
}

export interface SummaryBadge {
  text: string;
  tone: 'muted' | 'success' | 'danger' | 'warning' | 'info';
}

const KIND_BADGES: Record<ImportKind, [string, string][]> = {
  students: [['withParent', ' avec parent']],
  teachers: [
    ['withCourses', ' avec matière(s)'],
    ['withContract', ' avec contrat'],
  ],
  fees: [
    ['willUpdate', ' mise(s) à jour'],
    ['withInstallments', ' avec échéancier'],
  ],
};

export function summaryBadges(kind: ImportKind, summary: ImportPlan['summary']): SummaryBadge[] {
  const out: SummaryBadge[] = [
    { text: `${summary.total} ligne(s)`, tone: 'muted' },
    { text: `${summary.valid} valide(s)`, tone: 'success' },
  ];
  if (summary.errors > 0) out.push({ text: `${summary.errors} en erreur`, tone: 'danger' });
  if (summary.duplicatesInFile > 0) out.push({ text: `${summary.duplicatesInFile} doublon(s)`, tone: 'warning' });
  for (const [field, label] of KIND_BADGES[kind]) {
    const n = summary[field] ?? 0;
    if (n > 0) out.push({ text: `${n}${label}`, tone: 'info' });
  }
  return out;
}

export function errorsAlert(kind: ImportKind): string {
  return kind === 'students'
    ? 'Les lignes en erreur seront ignorées. Corrigez-les ci-dessous, ou reprenez le fichier et réimportez-le.'
    : 'Les lignes en erreur seront ignorées. Corrigez le fichier et réimportez-le pour les inclure.';
}

export function runLabel(kind: ImportKind, valid: number): string {
  if (kind === 'students') return `Importer les ${valid} élève(s) valide(s)`;
  if (kind === 'teachers') return `Importer les ${valid} enseignant(s)`;
  return `Importer ${valid} grille(s) de frais`;
}

export const REPORT_TILES: Record<ImportKind, [string, string][]> = {
  students: [
    ['created', 'Élèves créés'],
    ['enrolled', 'Inscrits'],
    ['alreadyEnrolled', 'Déjà inscrits'],
    ['parentsCreated', 'Parents créés'],
    ['parentsLinked', 'Parents liés'],
    ['skippedErrors', 'Ignorés (erreurs)'],
  ],
  teachers: [
    ['created', 'Comptes créés'],
    ['attached', "Rattachés à l'école"],
    ['alreadyMembers', 'Déjà enseignants'],
    ['contractsCreated', 'Contrats créés'],
    ['coursesLinked', 'Matières liées'],
    ['skippedErrors', 'Ignorés (erreurs)'],
  ],
  fees: [
    ['created', 'Grilles créées'],
    ['updated', 'Grilles mises à jour'],
    ['skippedErrors', 'Ignorées (erreurs)'],
  ],
};

export const TEMPLATE_NAMES: Record<ImportKind, string> = {
  students: 'modele-import-eleves.csv',
  teachers: 'modele-import-enseignants.csv',
  fees: 'modele-import-frais.csv',
};

/** The first non-empty parent identifier of a student row. */
export function parentContact(row: Record<string, unknown>): string {
  for (const f of ['parent_telephone', 'parent_email', 'parent_npi']) {
    const v = row[f];
    if (typeof v === 'string' && v.trim()) return v;
  }
  return '';
}
