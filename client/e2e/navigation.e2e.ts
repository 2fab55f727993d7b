import { expect, loginAs, test } from './fixtures';

const sidebar = (page: import('@playwright/test').Page) => page.getByRole('navigation', { name: 'Menu principal' });

test('a prefect lands on a screen with content and sees only the follow-up menu', async ({ page }) => {
  await loginAs(page, 'prefet@lauriers.test');
  // Session follow-up: its monitoring screen once the build holds it, the dashboard until then; never an empty page.
  await expect(page).toHaveURL(/\/(suivi-seances|dashboard)$/);
  await expect(page.getByTestId('topbar-title')).toHaveText(/^(Suivi des séances|Tableau de bord)$/);
  await expect(page.getByRole('main')).not.toHaveText('');
  await expect(page.getByTestId('empty-view')).toHaveCount(0);

  await page.goto('/suivi-seances');
  const menu = sidebar(page);
  const groups = menu.locator(':scope > ul > li > button');
  await expect(groups).toHaveText(['Gestion', 'Pédagogie', 'Élèves & Parents', 'Enseignants', 'Mon compte']);
  await expect(menu.getByRole('link')).toHaveText([
    'Classes',
    'Programmes',
    'Emplois du temps',
    'Séances suppl.',
    'Annulations séances',
    'Suivi des séances',
  ]);
  await expect(menu.getByRole('link', { name: 'Suivi des séances' })).toHaveAttribute('aria-current', 'page');
  await menu.getByRole('button', { name: 'Élèves & Parents' }).click();
  await expect(menu.getByRole('link')).toHaveText(['Liste des élèves']);
  await menu.getByRole('button', { name: 'Enseignants' }).click();
  await expect(menu.getByRole('link')).toHaveText(['Tous les enseignants']);
});

test('a secretary opening the contracts sees the restricted screen and goes back to the dashboard', async ({ page }) => {
  await loginAs(page, 'secretaire@lauriers.test');
  await page.goto('/enseignants/contrats');
  await expect(page.getByRole('heading', { name: 'Écran réservé' })).toBeVisible();
  await expect(page.getByText('Espace Responsable')).toBeVisible();
  await expect(page).toHaveTitle('Accès restreint - Norbela');
  await page.getByRole('link', { name: 'Retour au tableau de bord' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByTestId('topbar-title')).toHaveText('Tableau de bord');
});

test('the workspaces send users to their own frame', async ({ page }) => {
  await loginAs(page, 'caissier@lauriers.test');
  await page.goto('/classes');
  await expect(page).toHaveURL(/\/caisse\/scolarites$/);
  await expect(page.getByText('Espace Caissier')).toBeVisible();
  await expect(sidebar(page).getByRole('link')).toHaveText(['Scolarités', 'Cours de vacances', 'Mon profil']);
});

test('a teacher who is also director switches between both workspaces', async ({ page }) => {
  await loginAs(page, 'enseignant.directeur@horizon.test');
  await expect(page).toHaveURL(/\/dashboard$/);
  await page.getByRole('link', { name: 'Passer en mode Enseignant' }).click();
  await expect(page).toHaveURL(/\/enseignant\/dashboard$/);
  await expect(page.getByText('Espace Enseignant')).toBeVisible();
  await page.getByRole('link', { name: 'Passer en mode Responsable' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
});

test('an unknown address says so in French and leads back to the workspace', async ({ page }) => {
  await loginAs(page, 'directeur@lauriers.test');
  await page.goto('/n-existe-pas');
  await expect(page.getByRole('heading', { name: 'Page introuvable' })).toBeVisible();
  await expect(page.getByText('/n-existe-pas')).toBeVisible();
  await expect(page).toHaveTitle('Page introuvable - Norbela');
  await page.screenshot({ path: '../build/playwright-results/page-introuvable.png' });
  await page.getByRole('link', { name: "Retour à l'accueil" }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByTestId('topbar-title')).toHaveText('Tableau de bord');
});
