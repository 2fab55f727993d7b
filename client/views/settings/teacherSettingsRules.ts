/** Rules of the series, recruitment and pay settings tabs. */

export interface SeriesItem {
  code: string;
  label: string;
  categoryLabel: string;
  levels: string[];
  usageCount: number;
}

export interface SchoolSeriesSettings {
  allEnabled: boolean;
  enabledCodes: string[];
  items: SeriesItem[];
  levelLabels: Record<string, string>;
}

/** The ticked codes when the tab opens: the whole catalogue when the school follows it. */
export function initialSeriesSelection(answer: SchoolSeriesSettings): string[] {
  return answer.allEnabled ? answer.items.map((i) => i.code) : answer.enabledCodes.filter((c) => answer.items.some((i) => i.code === c));
}

/** Items grouped by category, in order of first occurrence. */
export function groupSeries(items: SeriesItem[]): Array<{ categoryLabel: string; items: SeriesItem[] }> {
  const groups: Array<{ categoryLabel: string; items: SeriesItem[] }> = [];
  for (const item of items) {
    let group = groups.find((g) => g.categoryLabel === item.categoryLabel);
    if (!group) groups.push((group = { categoryLabel: item.categoryLabel, items: [] }));
    group.items.push(item);
  }
  return groups;
}

/**
 * Ticks or unticks a series. Unticking one carried by classes is refused with the message to show; ticking
 * appends the code after those already ticked.
 */
export function toggleSeries(selection: string[], item: SeriesItem, on: boolean): { selection: string[]; refused?: string } {
  if (on) return { selection: selection.includes(item.code) ? selection : [...selection, item.code] };
  if (item.usageCount > 0) return { selection, refused: `${item.usageCount} classe(s) utilisent ${item.code} : impossible de la retirer.` };
  return { selection: selection.filter((c) => c !== item.code) };
}

export function allSeriesTicked(selection: string[], items: SeriesItem[]): boolean {
  return items.length > 0 && items.every((i) => selection.includes(i.code));
}

/** The codes sent: an empty list when the whole catalogue is ticked (the school follows it). */
export function seriesCodesToSave(selection: string[], items: SeriesItem[]): string[] {
  return allSeriesTicked(selection, items) ? [] : [...selection];
}

export function seriesFooter(selection: string[], items: SeriesItem[]): string {
  return allSeriesTicked(selection, items) ? 'Tout le catalogue est proposé.' : `${selection.length} série(s) / filière(s) sélectionnée(s).`;
}

/** The maximum number of applications: empty or a whole number of at least 0. */
export function validMaxApplications(text: string): boolean {
  return text.trim() === '' || /^\d+$/.test(text.trim());
}

export interface RecruitmentForm {
  recruitmentEnabled: boolean;
  recruitmentStartAt: string;
  recruitmentEndAt: string;
  maxApplications: string;
  welcomeMessage: string;
}

export interface TeacherRecruitmentSettings {
  id: string;
  recruitmentEnabled: boolean;
  recruitmentStartAt: string | null;
  recruitmentEndAt: string | null;
  maxApplications: number | null;
  welcomeMessage: string | null;
}

export function recruitmentFormOf(settings: TeacherRecruitmentSettings | null | undefined): RecruitmentForm {
  return {
    recruitmentEnabled: settings?.recruitmentEnabled ?? false,
    recruitmentStartAt: settings?.recruitmentStartAt?.slice(0, 16) ?? '',
    recruitmentEndAt: settings?.recruitmentEndAt?.slice(0, 16) ?? '',
    maxApplications: settings?.maxApplications === null || settings?.maxApplications === undefined ? '' : String(settings.maxApplications),
    welcomeMessage: settings?.welcomeMessage ?? '',
  };
}

export function recruitmentBody(form: RecruitmentForm): Record<string, unknown> {
  const max = form.maxApplications.trim();
  return {
    recruitmentEnabled: form.recruitmentEnabled,
    recruitmentStartAt: form.recruitmentStartAt || null,
    recruitmentEndAt: form.recruitmentEndAt || null,
    maxApplications: max === '' ? null : Number.parseInt(max, 10),
    welcomeMessage: form.welcomeMessage === '' ? null : form.welcomeMessage,
  };
}

export interface PayrollSettings {
  defaultHourlyRates?: Array<{ level: string; rate: number }> | null;
  extraSessionCoefficient?: string | number | null;
  payrollGenerationDay?: number | null;
  calculationPeriod?: 'monthly' | 'bimonthly' | null;
  taxRate?: string | number | null;
}

export interface LevelsCycle {
  cycle: string;
  cycleLabel: string;
  levels: Array<{ level: string; label: string }>;
}

export interface PayrollForm {
  rates: Record<string, string>;
  extraSessionCoefficient: string;
  payrollGenerationDay: string;
  calculationPeriod: 'monthly' | 'bimonthly';
  taxRate: string;
}

const text = (v: string | number | null | undefined) => (v === null || v === undefined ? '' : String(v));

export function payrollFormOf(settings: PayrollSettings | null | undefined): PayrollForm {
  return {
    rates: Object.fromEntries((settings?.defaultHourlyRates ?? []).map((r) => [r.level, String(r.rate)])),
    extraSessionCoefficient: text(settings?.extraSessionCoefficient),
    payrollGenerationDay: text(settings?.payrollGenerationDay),
    calculationPeriod: settings?.calculationPeriod ?? 'monthly',
    taxRate: text(settings?.taxRate),
  };
}

/** A rate counted as configured: a positive whole number. */
export function isConfiguredRate(value: string | undefined): boolean {
  return !!value && /^\d+$/.test(value.trim()) && Number(value) > 0;
}

export function cycleHeader(cycle: LevelsCycle, rates: Record<string, string>): string {
  const configured = cycle.levels.filter((l) => isConfiguredRate(rates[l.level])).length;
  return `(${cycle.levels.length} niveaux, ${configured} configures)`;
}

/** Validity of each field, checked on the typed text (no floating-point arithmetic). Empty fields pass. */
export function payrollFieldErrors(form: PayrollForm): { rates: string[]; coefficient: boolean; day: boolean; tax: boolean } {
  const rates = Object.entries(form.rates)
    .filter(([, v]) => v.trim() !== '' && !/^\d+$/.test(v.trim()))
    .map(([level]) => level);
  const coef = form.extraSessionCoefficient.trim();
  const coefficient = coef !== '' && !(/^\d+(\.\d)?$/.test(coef) && Number(coef) >= 1);
  const dayText = form.payrollGenerationDay.trim();
  const day = dayText !== '' && !(/^\d+$/.test(dayText) && Number(dayText) >= 1 && Number(dayText) <= 28);
  const taxText = form.taxRate.trim();
  const tax = taxText !== '' && !(/^\d+(\.\d{1,2})?$/.test(taxText) && Number(taxText) <= 100);
  return { rates, coefficient, day, tax };
}

export function payrollFormValid(form: PayrollForm): boolean {
  const e = payrollFieldErrors(form);
  return e.rates.length === 0 && !e.coefficient && !e.day && !e.tax;
}

export function payrollBody(yearId: string, form: PayrollForm): Record<string, unknown> {
  const coef = form.extraSessionCoefficient.trim();
  const day = form.payrollGenerationDay.trim();
  const tax = form.taxRate.trim();
  return {
    yearId,
    defaultHourlyRates: Object.entries(form.rates)
      .filter(([, v]) => isConfiguredRate(v))
      .map(([level, v]) => ({ level, rate: Number.parseInt(v.trim(), 10) })),
    extraSessionCoefficient: coef === '' ? null : Number(coef),
    payrollGenerationDay: day === '' ? null : Number.parseInt(day, 10),
    calculationPeriod: form.calculationPeriod,
    taxRate: tax === '' ? null : Number(tax),
  };
}

/** "Appliquer a tous": the text goes into every level of the cycle, unless it is empty. */
export function applyToCycle(rates: Record<string, string>, cycle: LevelsCycle, value: string): Record<string, string> {
  if (value.trim() === '') return rates;
  const next = { ...rates };
  for (const l of cycle.levels) next[l.level] = value;
  return next;
}
