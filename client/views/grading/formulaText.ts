/** Function words of the formula language: as users see and type them, and as the server stores them. */
export const FORMULA_WORDS: ReadonlyArray<readonly [shown: string, stored: string]> = [
  ['MOY', 'AVG'],
  ['SOMME', 'SUM'],
  ['NB', 'COUNT'],
  ['CHAQUE', 'EACH'],
  ['TOUT', 'ALL'],
];

/** Replaces every whole-word, upper-case occurrence of a word of `from` by its partner (case-sensitive). */
function swapWords(text: string, pairs: ReadonlyArray<readonly [string, string]>): string {
  const map = new Map(pairs);
  // A word is bounded by characters other than ASCII letters, digits and underscore (or the text's ends).
  return text.replace(/[A-Za-z0-9_]+/g, (word) => map.get(word) ?? word);
}

export const toStoredFormula = (shown: string) => swapWords(shown, FORMULA_WORDS);
export const toDisplayFormula = (stored: string) => swapWords(stored, FORMULA_WORDS.map(([shown, stored]) => [stored, shown] as const));

/** The identifier a category name suggests: "Devoir surveillé n°2" gives "devoir_surveille_n_2". */
export function categorySlugFromName(name: string): string {
  return name
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_/, '')
    .replace(/_$/, '');
}

/** The sample grades typed for a category: comma-separated, each the decimal number its piece starts with. */
export function parseTestSample(text: string): number[] {
  const out: number[] = [];
  for (const piece of text.split(',')) {
    const match = /^\d+(?:\.\d+)?|^\.\d+/.exec(piece.trim());
    if (match) out.push(Number(match[0]));
  }
  return out;
}

export interface FormulaExample {
  label: string;
  formula: string;
  description: string;
}

/** The example buttons under the formula field (shown form). */
export const FORMULA_EXAMPLES: FormulaExample[] = [
  { label: 'Moyenne simple', formula: 'MOY(TOUT)', description: 'Moyenne de toutes les notes confondues' },
  {
    label: 'Enseignement général',
    formula: '(MOY(interro) + CHAQUE(devoir)) / (1 + NB(devoir))',
    description: 'Moyenne interro + chaque devoir, divisé par le total',
  },
  {
    label: 'Enseignement technique',
    formula: '((MOY(interro) + devoir) / 2 + composition) / 2',
    description: 'Formule séquentielle avec composition',
  },
  { label: 'Université (CC + Examen)', formula: 'MOY(cc) * 0.4 + examen * 0.6', description: 'Contrôle continu 40% + Examen 60%' },
];
