import type { LucideIcon } from 'lucide-react';
import {
  Activity,
  BadgeDollarSign,
  BookOpen,
  BookOpenCheck,
  Briefcase,
  CalendarClock,
  CalendarDays,
  CalendarPlus,
  CalendarX,
  ClipboardList,
  ClipboardPen,
  FileSignature,
  FileSpreadsheet,
  FileUp,
  GraduationCap,
  History,
  House,
  LayoutDashboard,
  Library,
  NotebookPen,
  QrCode,
  Scale,
  School,
  Settings,
  ShieldAlert,
  Sun,
  UserCircle,
  UserPlus,
  Users,
  UsersRound,
  Wallet,
  Contact,
  Upload,
  Receipt,
} from 'lucide-react';
import {
  canFollowSessions,
  canLeadPedagogy,
  canManageEnrolment,
  canManageFinance,
  canSeeRegistrations,
  isDirector,
  isStaff,
} from '@/core/session';

export type RolePredicate = (roles: readonly string[] | null | undefined) => boolean;

export interface SidebarItem {
  path: string;
  icon: LucideIcon;
  label: string;
  key: string;
  /** Absent: every user admitted to the workspace. */
  visibleTo?: RolePredicate;
}

export interface SidebarGroup {
  label: string;
  /** Item keys owned by the group, including keys of screens without a menu entry. */
  keys: string[];
  items: SidebarItem[];
  /** Shown only to the school's direction. */
  directionOnly?: boolean;
}

function group(label: string, items: SidebarItem[], extraKeys: string[] = [], directionOnly = false): SidebarGroup {
  return { label, items, keys: [...items.map((i) => i.key), ...extraKeys], ...(directionOnly ? { directionOnly } : {}) };
}

export const directionMenu: SidebarGroup[] = [
  group('Gestion', [{ path: '/dashboard', icon: LayoutDashboard, label: 'Tableau de bord', key: 'dashboard' }]),
  group('Pédagogie', [
    { path: '/classes', icon: School, label: 'Classes', key: 'classrooms' },
    { path: '/programmes', icon: BookOpen, label: 'Programmes', key: 'programs' },
    { path: '/emplois-du-temps', icon: CalendarDays, label: 'Emplois du temps', key: 'timetables' },
    { path: '/notation', icon: Scale, label: 'Notation', key: 'grading-policy', visibleTo: canLeadPedagogy },
    { path: '/seances-supplementaires', icon: CalendarPlus, label: 'Séances suppl.', key: 'extra-sessions', visibleTo: canFollowSessions },
    { path: '/annulations-seances', icon: CalendarX, label: 'Annulations séances', key: 'session-cancellations', visibleTo: canFollowSessions },
    { path: '/suivi-seances', icon: Activity, label: 'Suivi des séances', key: 'session-monitoring', visibleTo: canFollowSessions },
    { path: '/cours-de-vacances', icon: Sun, label: 'Cours de vacances', key: 'summer-courses', visibleTo: isDirector },
  ]),
  group('Élèves & Parents', [
    { path: '/eleves', icon: GraduationCap, label: 'Liste des élèves', key: 'students-list', visibleTo: isStaff },
    { path: '/inscriptions', icon: ClipboardList, label: 'Inscriptions', key: 'registrations', visibleTo: canSeeRegistrations },
    { path: '/import-eleves', icon: FileUp, label: 'Import élèves (CSV)', key: 'student-import', visibleTo: canManageEnrolment },
    { path: '/inscriptions-vacances', icon: CalendarClock, label: 'Inscriptions vacances', key: 'summer-registrations', visibleTo: canManageEnrolment },
    { path: '/preinscriptions', icon: ClipboardPen, label: 'Préinscriptions', key: 'pre-registrations', visibleTo: canManageEnrolment },
    { path: '/parents', icon: Contact, label: 'Parents', key: 'parents', visibleTo: canManageEnrolment },
  ]),
  group(
    'Comptabilité',
    [
      { path: '/comptabilite-avancee', icon: Wallet, label: 'Comptabilité avancée', key: 'advanced-accounting', visibleTo: canManageFinance },
      { path: '/import-frais', icon: FileSpreadsheet, label: 'Import frais (CSV)', key: 'fee-import', visibleTo: canManageFinance },
    ],
    ['payments-hub', 'accounting'],
  ),
  group('Équipes', [{ path: '/equipes/personnel', icon: UsersRound, label: 'Personnel', key: 'school-team' }], [], true),
  group('Enseignants', [
    { path: '/enseignants', icon: Users, label: 'Tous les enseignants', key: 'teachers' },
    { path: '/import-enseignants', icon: Upload, label: 'Import enseignants (CSV)', key: 'teacher-import', visibleTo: isDirector },
    { path: '/recrutement/candidatures', icon: UserPlus, label: 'Candidatures', key: 'teacher-applications', visibleTo: canLeadPedagogy },
    { path: '/enseignants/affectations', icon: Briefcase, label: 'Affectations', key: 'teacher-assignments', visibleTo: canLeadPedagogy },
    { path: '/enseignants/contrats', icon: FileSignature, label: 'Contrats', key: 'teacher-contracts', visibleTo: isDirector },
  ]),
  group('Configuration', [
    { path: '/parametres', icon: Settings, label: 'Paramètres', key: 'settings', visibleTo: isDirector },
    { path: '/controle-presence', icon: QrCode, label: 'Contrôle de présence', key: 'session-control', visibleTo: isDirector },
  ]),
  group('Mon compte', [{ path: '/profil', icon: UserCircle, label: 'Mon profil', key: 'profile' }]),
];

/** Screens without a menu entry that still highlight their group. */
export const directionHiddenItems: SidebarItem[] = [
  { path: '/paiements', icon: Receipt, label: 'Paiements', key: 'payments-hub' },
  { path: '/comptabilite', icon: Wallet, label: 'Comptabilité', key: 'accounting' },
];

function teacherItem(path: string, icon: LucideIcon, label: string): SidebarItem {
  return { path, icon, label, key: path.replace('/enseignant/', '') };
}

export const teacherMenu: SidebarGroup[] = [
  group('Tableau de bord', [teacherItem('/enseignant/dashboard', House, 'Accueil')]),
  group('Pédagogie', [
    teacherItem('/enseignant/emploi-du-temps', CalendarDays, 'Emploi du temps'),
    teacherItem('/enseignant/classes', School, 'Mes classes'),
    teacherItem('/enseignant/cours', Library, 'Mes cours'),
    teacherItem('/enseignant/historique-seances', History, 'Historique séances'),
    teacherItem('/enseignant/seances-supplementaires', CalendarPlus, 'Séances suppl.'),
    teacherItem('/enseignant/annuler-seance', CalendarX, 'Annuler une séance'),
  ]),
  group('Évaluation', [
    teacherItem('/enseignant/evaluations', BookOpenCheck, 'Évaluations'),
    teacherItem('/enseignant/exercices', NotebookPen, 'Exercices'),
    teacherItem('/enseignant/punitions', ShieldAlert, 'Punitions'),
  ]),
  group('Cours de vacances', [
    teacherItem('/enseignant/vacances/emploi-du-temps', Sun, 'Emploi du temps'),
    teacherItem('/enseignant/vacances/sessions', History, 'Historique séances'),
    teacherItem('/enseignant/vacances/evaluations', BookOpenCheck, 'Évaluations'),
    teacherItem('/enseignant/vacances/exercices', NotebookPen, 'Exercices'),
  ]),
  group('Finances', [teacherItem('/enseignant/salaires', BadgeDollarSign, 'Mes salaires')]),
  group('Mon compte', [teacherItem('/enseignant/profil', UserCircle, 'Mon profil')]),
];

export const cashierMenu: SidebarItem[] = [
  { path: '/caisse/scolarites', icon: Wallet, label: 'Scolarités', key: 'cashier-payments' },
  { path: '/caisse/vacances', icon: Sun, label: 'Cours de vacances', key: 'cashier-summer' },
  { path: '/caisse/profil', icon: UserCircle, label: 'Mon profil', key: 'cashier-profile' },
];
