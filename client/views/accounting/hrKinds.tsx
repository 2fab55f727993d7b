import type { LucideIcon } from 'lucide-react';
import { Banknote, Gift, HandCoins, Landmark, ShieldMinus } from 'lucide-react';
import { MONTHS } from '@/views/payroll';
import type { Column } from '@/shared/list';
import { formatAmount, formatDate } from '@/shared/format';
import { ColorBadge } from './hrParts';
import { readNumber, splitBeneficiary, textOrNull, type OperationForm, type OperationRule } from './hrRules';
import type { HrKind, HrOperation, HrOperationInput } from './rh-payes.types';

/** The fields a creation form can show, in the order they appear. */
export type OperationField =
  | 'amount'
  | 'payslipMonth'
  | 'date'
  | 'treasury'
  | 'instalments'
  | 'firstPayment'
  | 'oppositionType'
  | 'bonusPeriod'
  | 'reason'
  | 'taxable'
  | 'observations';

/** What differs between the five HR operation screens. */
export interface HrKindSettings {
  kind: HrKind;
  title: string;
  subtitle: string;
  icon: LucideIcon;
  createLabel: string;
  totalLabel: string;
  statuses: { value: string; label: string }[];
  /** Columns before the beneficiary, then between it and the status. */
  leading: Column<HrOperation>[];
  middle: Column<HrOperation>[];
  emptyText: string;
  noun: string;
  detailTitle: string;
  cancelTitle: string;
  cancelTooltip: string;
  cancelDescription?: string;
  form: { title: string; description: string; amountLabel: string; fields: OperationField[]; rules: OperationRule[] };
  body: (form: OperationForm) => HrOperationInput;
}

/** "Mars 2027"; "—" when the month is unknown. */
export function periodLabel(month?: number | null, year?: number | null): string {
  return month && month >= 1 && month <= 12 ? `${MONTHS[month - 1]} ${year ?? ''}`.trim() : '—';
}

const dateColumn: Column<HrOperation> = { key: 'date', header: 'Date', cell: (o) => formatDate(o.date) };
const treasuryColumn: Column<HrOperation> = { key: 'treasury', header: 'Mode de paiement', cell: (o) => o.treasuryAccount?.label ?? '—' };

function common(form: OperationForm) {
  return { ...splitBeneficiary(form.beneficiary), amount: readNumber(form.amount), observations: textOrNull(form.observations) };
}

const paidStatuses = (paid: string, cancelled: string) => [
  { value: 'paid', label: paid },
  { value: 'cancelled', label: cancelled },
];
const activeStatuses = [
  { value: 'active', label: 'Actives' },
  { value: 'cancelled', label: 'Annulées' },
];

export const hrKinds: Record<HrKind, HrKindSettings> = {
  accomptes: {
    kind: 'accomptes',
    title: 'Accomptes',
    subtitle: 'Avances à valoir sur salaire',
    icon: HandCoins,
    createLabel: 'Nouvel accompte',
    totalLabel: 'Total décaissé',
    statuses: paidStatuses('Payés', 'Annulés'),
    leading: [dateColumn],
    middle: [{ key: 'payslip', header: 'Fiche de paie', cell: (o) => periodLabel(o.mois, o.annee) }, treasuryColumn],
    emptyText: 'Aucun accompte pour cette année.',
    noun: 'accomptes',
    detailTitle: 'Détail des accomptes',
    cancelTitle: "Annuler l'accompte",
    cancelTooltip: 'Annuler',
    form: {
      title: 'Nouvel accompte',
      description: 'Avance à valoir sur une fiche de paie.',
      amountLabel: 'Montant (XOF)',
      fields: ['amount', 'payslipMonth', 'date', 'treasury', 'observations'],
      rules: ['beneficiary', 'amount', 'treasury'],
    },
    body: (f) => ({ ...common(f), mois: Number(f.mois), annee: readNumber(f.annee), date: f.date, treasuryAccountId: f.treasuryAccountId }),
  },
  avances: {
    kind: 'avances',
    title: 'Avances',
    subtitle: 'Avances sur salaire',
    icon: Banknote,
    createLabel: 'Nouvelle avance',
    totalLabel: 'Total décaissé',
    statuses: paidStatuses('Payées', 'Annulées'),
    leading: [dateColumn],
    middle: [treasuryColumn],
    emptyText: 'Aucune avance pour cette année.',
    noun: 'avances',
    detailTitle: 'Détail des avances',
    cancelTitle: "Annuler l'avance",
    cancelTooltip: 'Annuler',
    form: {
      title: 'Nouvelle avance',
      description: 'Avance sur salaire.',
      amountLabel: 'Montant (XOF)',
      fields: ['amount', 'date', 'treasury', 'observations'],
      rules: ['beneficiary', 'amount', 'treasury'],
    },
    body: (f) => ({ ...common(f), date: f.date, treasuryAccountId: f.treasuryAccountId }),
  },
  prets: {
    kind: 'prets',
    title: 'Prêts',
    subtitle: 'Prêts au personnel',
    icon: Landmark,
    createLabel: 'Nouveau prêt',
    totalLabel: 'Total décaissé',
    statuses: paidStatuses('Payés', 'Annulés'),
    leading: [dateColumn],
    middle: [
      { key: 'count', header: 'Échéances', cell: (o) => o.nombreEcheances ?? '—' },
      { key: 'each', header: 'Par échéance', cell: (o) => (o.montantEcheance === null || o.montantEcheance === undefined ? '—' : formatAmount(o.montantEcheance)) },
      { key: 'first', header: '1er paiement', cell: (o) => periodLabel(o.premierPaiementMois, o.premierPaiementAnnee) },
    ],
    emptyText: 'Aucun prêt pour cette année.',
    noun: 'prêts',
    detailTitle: 'Détail des prêts',
    cancelTitle: 'Annuler le prêt',
    cancelTooltip: 'Annuler',
    form: {
      title: 'Nouveau prêt',
      description: 'Prêt remboursable en plusieurs échéances.',
      amountLabel: 'Montant du prêt (XOF)',
      fields: ['amount', 'date', 'treasury', 'instalments', 'firstPayment', 'observations'],
      rules: ['beneficiary', 'amount', 'instalments', 'treasury'],
    },
    body: (f) => ({
      ...common(f),
      date: f.date,
      treasuryAccountId: f.treasuryAccountId,
      nombreEcheances: readNumber(f.nombreEcheances),
      premierPaiementMois: Number(f.mois),
      premierPaiementAnnee: readNumber(f.annee),
    }),
  },
  oppositions: {
    kind: 'oppositions',
    title: 'Oppositions',
    subtitle: 'Retenues sur salaire',
    icon: ShieldMinus,
    createLabel: 'Nouvelle opposition',
    totalLabel: 'Total des retenues',
    statuses: activeStatuses,
    leading: [{ key: 'date', header: 'Date', cell: (o) => formatDate(o.createdAt) }],
    middle: [{ key: 'type', header: 'Type', cell: (o) => <ColorBadge color={o.typeColor}>{o.typeLabel}</ColorBadge> }],
    emptyText: 'Aucune opposition pour cette année.',
    noun: 'oppositions',
    detailTitle: 'Détail des oppositions',
    cancelTitle: "Lever l'opposition",
    cancelTooltip: "Lever l'opposition",
    cancelDescription: "L'opposition sera marquée comme annulée.",
    form: {
      title: 'Nouvelle opposition',
      description: 'Retenue sur salaire (appliquée sur la fiche de paie).',
      amountLabel: 'Montant (XOF)',
      fields: ['oppositionType', 'amount', 'observations'],
      rules: ['beneficiary', 'amount'],
    },
    body: (f) => ({ ...common(f), type: f.type }),
  },
  primes: {
    kind: 'primes',
    title: 'Primes',
    subtitle: 'Primes ajoutées aux états de paiement',
    icon: Gift,
    createLabel: 'Nouvelle prime',
    totalLabel: 'Total des primes',
    statuses: activeStatuses,
    leading: [{ key: 'period', header: 'Période', cell: (o) => periodLabel(o.mois, o.annee) }],
    middle: [
      { key: 'reason', header: 'Motif', cell: (o) => o.reason || '—' },
      { key: 'tax', header: 'Fiscalité', cell: (o) => (o.isTaxable ? <ColorBadge color="amber">Imposable</ColorBadge> : <ColorBadge>Nette</ColorBadge>) },
    ],
    emptyText: 'Aucune prime pour cette année.',
    noun: 'primes',
    detailTitle: 'Détail des primes',
    cancelTitle: 'Annuler la prime',
    cancelTooltip: 'Annuler',
    form: {
      title: 'Nouvelle prime',
      description: "Prime ajoutée au salaire de l'état de paiement de la période ciblée.",
      amountLabel: 'Montant (XOF)',
      fields: ['amount', 'bonusPeriod', 'reason', 'taxable'],
      rules: ['beneficiary', 'amount', 'reason'],
    },
    body: (f) => {
      const { observations: _unused, ...rest } = common(f);
      void _unused;
      return { ...rest, mois: Number(f.mois), annee: readNumber(f.annee), reason: f.reason.trim(), isTaxable: f.isTaxable };
    },
  },
};
