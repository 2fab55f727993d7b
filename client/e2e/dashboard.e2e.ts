import { expect, loginAs, test } from './fixtures';

test('a director of two schools picks the school of the whole workspace', async ({ page }) => {
  await loginAs(page, 'directeur@lauriers.test');
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page).toHaveTitle('Tableau de bord - Norbela');
  await expect(page.getByText('Vous avez accès à 2 écoles')).toBeVisible();
  await expect(page.getByText('Bienvenue,')).toBeVisible();
  for (const title of ['Personnel total', 'Enseignants', 'Demandes en attente']) await expect(page.getByText(title, { exact: true }).first()).toBeVisible();
  await expect(page.getByText("Demandes d'adhésion en attente")).toBeVisible();
  await expect(page.getByText('Paiement de la scolarité')).toBeVisible();
  await expect(page.getByText("Informations de l'école")).toBeVisible();

  const selector = page.getByRole('combobox', { name: 'École' });
  const current = (await selector.textContent())?.trim() ?? '';
  const other = current.includes('Horizon') ? 'Complexe Scolaire Les Lauriers' : 'Collège Horizon';
  await selector.click();
  await page.getByRole('option', { name: new RegExp(other) }).click();
  await expect(selector).toContainText(other);
  await expect(page.locator('section').filter({ hasText: 'Bienvenue,' })).toContainText(other);
  const stored = await page.evaluate(() => localStorage.getItem('norbela_selected_school'));
  expect(stored).toBeTruthy();

  // The choice holds for the next visit.
  await page.reload();
  await expect(page.getByRole('combobox', { name: 'École' })).toContainText(other);
});

test('a director reads his notifications from the bell', async ({ page }) => {
  await loginAs(page, 'directeur@lauriers.test');
  await page.getByRole('link', { name: /^Notifications/ }).click();
  await expect(page).toHaveURL(/\/notifications$/);
  await expect(page.getByRole('heading', { name: 'Vos notifications' })).toBeVisible();
  await expect(page).toHaveTitle('Notifications - Norbela');
});

test('a director accepts a pending membership request', async ({ page }) => {
  await loginAs(page, 'directeur@lauriers.test');
  const selector = page.getByRole('combobox', { name: 'École' });
  if (!(await selector.textContent())?.includes('Les Lauriers')) {
    await selector.click();
    await page.getByRole('option', { name: /Les Lauriers/ }).click();
  }
  const row = page.getByRole('listitem').filter({ hasText: 'enseignant.directeur@horizon.test' });
  await expect(row).toBeVisible();
  await row.getByRole('button', { name: 'Accepter' }).click();
  await expect(page.getByText('Demande acceptée')).toBeVisible();
  await expect(row).toHaveCount(0);
  await expect(page.getByText('Aucune demande en attente')).toBeVisible();
});
