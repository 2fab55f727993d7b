/** The three imports: each has its base address under the school. */
export type ImportKind = 'students' | 'teachers' | 'fees';

export interface ImportHeader {
  raw: string;
  column: string | null;
  /** `unmapped`, `ai` (guessed automatically), or another value for a sure match. */
  origin: string;
}

export interface ImportDimension {
  column: string;
  label: string;
  hint: string;
  /** `date`: typed by the user; anything else: a choice among `candidates`. */
  kind: string;
  pending: string[];
  overrides: Record<string, string>;
  suggested: Record<string, string>;
  candidates: string[];
}

export interface ImportRow {
  line: number;
  status: 'valid' | 'error';
  messages: string[];
  warnings: string[];
  normalized: Record<string, { from: string; to: string }>;
  [field: string]: unknown;
}

export interface ImportPlan {
  planId: string;
  summary: Record<string, number> & { total: number; valid: number; errors: number; duplicatesInFile: number };
  columns: { headers: ImportHeader[]; expected: string[]; missing: string[] };
  dimensions: ImportDimension[];
  rows: ImportRow[];
}

export interface ImportRunResult {
  [counter: string]: unknown;
  skippedErrors?: number;
  errors?: { line: number; message: string }[];
}
