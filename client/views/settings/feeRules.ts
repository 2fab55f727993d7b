import { formatNumber } from '@/shared/format';
import type { ClassroomFee } from './settings.types';

export type Cycle = 'MATERNELLE' | 'PRIMAIRE' | 'COLLEGE' | 'LYCEE' | 'AUTRE';

/** Level code → school cycle; levels outside the map fall into the hidden `AUTRE` group. */
export const LevelCycleMap: Record<string, Exclude<Cycle, 'AUTRE'>> = {
  M1: 'MATERNELLE', M2: 'MATERNELLE',
  CI: 'PRIMAIRE', CP: 'PRIMAIRE', CE1: 'PRIMAIRE', CE2: 'PRIMAIRE', CM1: 'PRIMAIRE', CM2: 'PRIMAIRE',
  '6e': 'COLLEGE', '5e': 'COLLEGE', '4e': 'COLLEGE', '3e': 'COLLEGE',
  '2nde': 'LYCEE', '1ere': 'LYCEE', Tle: 'LYCEE',
};

export const shownCycles: { cycle: Exclude<Cycle, 'AUTRE'>; label: string }[] = [
  { cycle: 'MATERNELLE', label: 'Maternelle' },
  { cycle: 'PRIMAIRE', label: 'Primaire' },
  { cycle: 'COLLEGE', label: 'College' },
  { cycle: 'LYCEE', label: 'Lycee' },
];

export const cycleOf = (level: string): Cycle => LevelCycleMap[level] ?? 'AUTRE';

export interface InstallmentDraft {
  amount: string;
  label: string;
  dueDate: string;
}

export interface FeeDraft {
  classroomId: string;
  classroomFullName: string;
  level: string;
  registrationFee: string;
  tuitionFee: string;
  installments: InstallmentDraft[];
  firstInstallmentMandatory: boolean;
  firstInstallmentFor: 'all' | 'new_only';
}

const tranche = (n: number) => `Tranche ${n}`;

export function draftFromFee(fee: ClassroomFee): FeeDraft {
  return {
    classroomId: fee.classroomId,
    classroomFullName: fee.classroomFullName,
    level: fee.level,
    registrationFee: fee.registrationFee === null || fee.registrationFee === undefined ? '' : String(fee.registrationFee),
    tuitionFee: fee.tuitionFee === null || fee.tuitionFee === undefined ? '' : String(fee.tuitionFee),
    installments: (fee.installments ?? []).map((i, index) => ({
      amount: i.amount === null || i.amount === undefined ? '' : String(i.amount),
      label: i.label?.trim() ? i.label : tranche(index + 1),
      dueDate: i.dueDate ?? '',
    })),
    firstInstallmentMandatory: fee.firstInstallmentMandatory ?? false,
    firstInstallmentFor: fee.firstInstallmentFor ?? 'all',
  };
}

/** Keeps the first k instalments and appends empty ones labelled "Tranche i". */
export function withInstallmentCount(draft: FeeDraft, count: number): FeeDraft {
  const kept = draft.installments.slice(0, count);
  for (let i = kept.length; i < count; i += 1) kept.push({ amount: '', label: tranche(i + 1), dueDate: '' });
  return { ...draft, installments: kept };
}

/** A fee field holds nothing or a whole number of at least 0. */
export const isValidAmountText = (text: string) => text.trim() === '' || /^\d+$/.test(text.trim());

export function draftIsValid(d: FeeDraft): boolean {
  return [d.registrationFee, d.tuitionFee, ...d.installments.map((i) => i.amount)].every(isValidAmountText);
}

/** Integer part of the text; empty counts as 0. */
export function readInt(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? n : 0;
}

export const installmentTotal = (d: FeeDraft) => d.installments.reduce((s, i) => s + readInt(i.amount), 0);

/** The first classroom (in list order, hidden group included) whose instalments do not add up to its tuition. */
export function feeSumError(drafts: FeeDraft[]): string | null {
  for (const d of drafts) {
    if (d.installments.length === 0) continue;
    const t = readInt(d.tuitionFee);
    const s = installmentTotal(d);
    if (t > 0 && s !== t) {
      return `La somme des tranches (${formatNumber(s)} FCFA) ne correspond pas aux frais de scolarite (${formatNumber(t)} FCFA) pour ${d.classroomFullName || 'une classe'}`;
    }
  }
  return null;
}

/** The `fees` list of a save: every loaded classroom. */
export function feesPayload(drafts: FeeDraft[]) {
  return drafts.map((d) => {
    const count = d.installments.length;
    const mandatory = count > 0 ? d.firstInstallmentMandatory : false;
    return {
      classroomId: d.classroomId,
      tuitionFee: readInt(d.tuitionFee),
      registrationFee: readInt(d.registrationFee),
      installments:
        count === 0
          ? null
          : d.installments.map((i, index) => ({
              number: index + 1,
              amount: readInt(i.amount),
              label: i.label.trim() ? i.label : tranche(index + 1),
              dueDate: i.dueDate || null,
            })),
      firstInstallmentMandatory: mandatory,
      firstInstallmentFor: mandatory ? d.firstInstallmentFor : 'all',
    };
  });
}

/** Groups shown by the form, in cycle order; empty groups and `AUTRE` are left out. */
export function visibleGroups(drafts: FeeDraft[]) {
  return shownCycles
    .map(({ cycle, label }) => ({ cycle, label, indexes: drafts.map((d, i) => (cycleOf(d.level) === cycle ? i : -1)).filter((i) => i >= 0) }))
    .filter((g) => g.indexes.length > 0);
}

export const classCountLabel = (n: number) => `${n} classe${n > 1 ? 's' : ''}`;
