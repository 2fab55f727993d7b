import { BadgeDollarSign, Briefcase, Building2, CalendarRange, Coins, FileText, HandHeart, Landmark, Percent, PiggyBank, Plane, Receipt, Sun, Truck, Users, Wallet } from 'lucide-react';
import type { ModuleCard } from '@/shared/ModuleCardGrid';

const payments: Record<string, ModuleCard> = {
  tuition: { title: 'Scolarités', description: 'Paiements de scolarité des élèves', to: '/comptabilite/paiements', icon: Wallet, color: 'blue' },
  statements: { title: 'États de salaires', description: 'Bulletins et états de paie du personnel', to: '/comptabilite/etats-de-salaires', icon: FileText, color: 'violet' },
  summerPay: { title: 'Salaires vacances', description: 'Rémunération des enseignants vacataires', to: '/comptabilite/salaires-vacances', icon: Sun, color: 'teal' },
  summerPayments: { title: 'Paiements vacances', description: 'Paiements des inscriptions aux cours de vacances', to: '/comptabilite/paiements-vacances', icon: CalendarRange, color: 'amber' },
  tax: { title: 'Retenues fiscales', description: "Suivi des retenues à verser à l'État", to: '/comptabilite/retenues-fiscales', icon: Landmark, color: 'orange' },
};

export const overviewCards: ModuleCard[] = [payments.tuition, payments.statements, payments.summerPay, payments.summerPayments, payments.tax];
export const paymentCards: ModuleCard[] = [payments.tuition, payments.summerPayments, payments.statements, payments.summerPay, payments.tax];

export const advancedCards: ModuleCard[] = [
  { title: 'Budget', description: "Budget prévisionnel de l'année en cours", to: '/comptabilite-avancee/budget', icon: PiggyBank, color: 'blue' },
  { title: 'Recettes', description: "Toutes les recettes de l'année", to: '/comptabilite-avancee/recettes', icon: Coins, color: 'green' },
  { title: 'Recettes globales', description: 'Vue consolidée de tous les encaissements (grand livre)', to: '/comptabilite-avancee/recettes-globales', icon: BadgeDollarSign, color: 'teal' },
  { title: 'Dépenses', description: "Toutes les dépenses de l'année", to: '/comptabilite-avancee/depenses', icon: Receipt, color: 'red' },
  { title: 'Missions', description: "Missions et frais de déplacement de l'année", to: '/comptabilite-avancee/missions', icon: Plane, color: 'amber' },
  { title: 'Donations externes', description: "Dons de l'école à des personnes physiques ou morales", to: '/comptabilite-avancee/donations-externes', icon: HandHeart, color: 'rose' },
  { title: 'RH et Payes', description: 'Rémunération et gestion du personnel', to: '/comptabilite-avancee/rh-payes', icon: Briefcase, color: 'violet' },
  { title: 'AIB', description: "Acomptes sur impôt (prélevés ou payés) de l'année", to: '/comptabilite-avancee/aib', icon: Percent, color: 'orange' },
  { title: 'Numéros de comptes', description: 'Comptes bancaires, Mobile Money…', icon: Building2, color: 'teal', unavailable: true },
  { title: 'Clients', description: "Répertoire des clients de l'école", to: '/comptabilite-avancee/clients', icon: Users, color: 'cyan' },
  { title: 'Fournisseurs', description: "Répertoire des fournisseurs de l'école", to: '/comptabilite-avancee/fournisseurs', icon: Truck, color: 'indigo' },
];
