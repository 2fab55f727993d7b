import { describe, expect, it } from 'vitest';
import { cashierMenu, directionHiddenItems, directionMenu, teacherMenu } from './menus';
import { allItems, documentTitleFor, firstActiveItem, initialOpenGroup, longestActiveItem, toggleGroup, visibleMenu } from './rules';
import { routeTable } from './routeTable';

const everyDirection = [...allItems(directionMenu), ...directionHiddenItems];

describe('direction active item and open group', () => {
  it.each([
    ['/dashboard', 'dashboard', 'Gestion'],
    ['/comptabilite-avancee/rh-payes/primes', 'advanced-accounting', 'Comptabilité'],
    ['/comptabilite/etats-de-salaires/12', 'accounting', 'Comptabilité'],
    ['/paiements', 'payments-hub', 'Comptabilité'],
    ['/enseignants/contrats', 'teacher-contracts', 'Enseignants'],
    ['/enseignants', 'teachers', 'Enseignants'],
    ['/inscriptions/42', 'registrations', 'Élèves & Parents'],
    ['/inscriptions-vacances', 'summer-registrations', 'Élèves & Parents'],
    ['/profil', 'profile', 'Mon compte'],
    ['/file-attente', undefined, 'Gestion'],
    ['/classesXYZ', undefined, 'Gestion'],
  ])('%s highlights %s and opens %s for a director', (path, key, group) => {
    const active = longestActiveItem(everyDirection, path)?.key;
    expect(active).toBe(key);
    expect(initialOpenGroup(visibleMenu(directionMenu, ['ROLE_DIRECTOR']), active, 'dashboard')).toBe(group);
  });

  it('opens the first group shown when the active group is hidden to the user', () => {
    const shown = visibleMenu(directionMenu, ['ROLE_SECRETARY']);
    const active = longestActiveItem(everyDirection, '/comptabilite-avancee')?.key;
    expect(initialOpenGroup(shown, active, 'dashboard')).toBe('Gestion');
  });

  it('toggles one group at a time', () => {
    expect(toggleGroup('Pédagogie', 'Enseignants')).toBe('Enseignants');
    expect(toggleGroup('Enseignants', 'Enseignants')).toBeUndefined();
    expect(toggleGroup(undefined, 'Gestion')).toBe('Gestion');
  });
});

describe('teacher and cashier active item', () => {
  const teacherItems = allItems(teacherMenu);
  it.each([
    ['/enseignant/dashboard', 'dashboard', 'Tableau de bord'],
    ['/enseignant/evaluations/moyennes', 'evaluations', 'Évaluation'],
    ['/enseignant/evaluations/7/notes', 'evaluations', 'Évaluation'],
    ['/enseignant/vacances/evaluations/7/notes', 'vacances/evaluations', 'Cours de vacances'],
    ['/enseignant/profil', 'profil', 'Mon compte'],
    ['/enseignant/notifications', undefined, 'Tableau de bord'],
  ])('%s highlights %s in %s', (path, key, group) => {
    const active = firstActiveItem(teacherItems, path)?.key;
    expect(active).toBe(key);
    expect(initialOpenGroup(teacherMenu, active, 'dashboard')).toBe(group);
  });

  it('highlights the cashier item under its path', () => {
    expect(firstActiveItem(cashierMenu, '/caisse/scolarites/3')?.label).toBe('Scolarités');
    expect(firstActiveItem(cashierMenu, '/caisse/notifications')).toBeUndefined();
  });
});

const menuOf = (roles: string[]) => visibleMenu(directionMenu, roles).map((g) => `${g.label}: ${g.items.map((i) => i.label).join(', ')}`);

describe('direction menu by role', () => {
  it('shows a prefect only the follow-up screens', () => {
    expect(menuOf(['ROLE_PREFECT'])).toEqual([
      'Gestion: Tableau de bord',
      'Pédagogie: Classes, Programmes, Emplois du temps, Séances suppl., Annulations séances, Suivi des séances',
      'Élèves & Parents: Liste des élèves',
      'Enseignants: Tous les enseignants',
      'Mon compte: Mon profil',
    ]);
  });

  it('shows a secretary enrolment but no finance, team or configuration', () => {
    const menu = menuOf(['ROLE_SECRETARY']);
    expect(menu).toContain(
      'Élèves & Parents: Liste des élèves, Inscriptions, Import élèves (CSV), Inscriptions vacances, Préinscriptions, Parents',
    );
    expect(menu.some((g) => g.startsWith('Comptabilité') || g.startsWith('Équipes') || g.startsWith('Configuration'))).toBe(false);
  });

  it('shows a cashier-accountant the finance group and the registrations', () => {
    const menu = menuOf(['ROLE_CASHIER', 'ROLE_ACCOUNTANT']);
    expect(menu).toContain('Comptabilité: Comptabilité avancée, Import frais (CSV)');
    expect(menu).toContain('Élèves & Parents: Liste des élèves, Inscriptions');
  });

  it.each([[['ROLE_DIRECTOR']], [['ROLE_ADMIN']]])('shows %j every group and item', (roles) => {
    const shown = visibleMenu(directionMenu, roles);
    expect(shown.map((g) => g.label)).toEqual(directionMenu.map((g) => g.label));
    expect(allItems(shown)).toHaveLength(allItems(directionMenu).length);
  });

  it('removes every filtered item for a user without roles', () => {
    expect(menuOf([])).toEqual([
      'Gestion: Tableau de bord',
      'Pédagogie: Classes, Programmes, Emplois du temps',
      'Enseignants: Tous les enseignants',
      'Mon compte: Mon profil',
    ]);
  });
});

describe('titles and route table', () => {
  it.each([
    ['Tableau de bord', 'direction', 'Tableau de bord - Norbela'],
    ['Tableau de bord', 'teacher', 'Tableau de bord - Enseignant - Norbela'],
    ['Mon profil', 'cashier', 'Mon profil - Norbela'],
    ['Connexion', undefined, 'Connexion - Norbela'],
  ] as const)('%s in %s is titled %s', (name, workspace, title) => {
    expect(documentTitleFor(name, workspace)).toBe(title);
  });

  it('holds every address once, each menu entry having its route', () => {
    expect(routeTable).toHaveLength(87);
    expect(new Set(routeTable.map((r) => r.path)).size).toBe(87);
    const paths = new Set(routeTable.map((r) => r.path));
    for (const item of [...everyDirection, ...allItems(teacherMenu), ...cashierMenu]) expect(paths).toContain(item.path);
    expect(routeTable.filter((r) => r.gate).map((r) => `${r.path} ${r.gate}`)).toEqual([
      '/cours-de-vacances isDirector',
      '/enseignants/affectations canLeadPedagogy',
      '/enseignants/contrats isDirector',
    ]);
  });
});
