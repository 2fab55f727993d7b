import { expect, loginAs, test } from './fixtures';

test('a new first name shows in the sidebar footer at once', async ({ page }) => {
  await loginAs(page, 'comptable@lauriers.test');
  await page.goto('/profil');
  await expect(page).toHaveTitle('Mon profil - Norbela');
  const firstname = page.getByLabel('Prénom');
  await expect(firstname).not.toHaveValue('');
  const original = await firstname.inputValue();
  const save = page.getByRole('button', { name: 'Enregistrer les modifications' });
  await expect(save).toBeDisabled();

  const renamed = original === 'Adjoa' ? 'Afiavi' : 'Adjoa';
  await firstname.fill(renamed);
  await save.click();
  await expect(page.getByText('Profil mis à jour')).toBeVisible();
  await expect(page.getByTestId('sidebar-user-name')).toContainText(renamed);

  // Restore the account for later runs on the same database.
  await firstname.fill(original);
  await page.getByRole('button', { name: 'Enregistrer les modifications' }).click();
  await expect(page.getByTestId('sidebar-user-name')).toContainText(original);
});

test('a wrong current password is refused and the user stays signed in', async ({ page }) => {
  await loginAs(page, 'comptable@lauriers.test');
  await page.goto('/profil');
  await page.getByRole('button', { name: 'Changer le mot de passe' }).click();
  await page.getByPlaceholder('Mot de passe actuel').fill('pas-le-bon-mot-de-passe');
  await page.getByPlaceholder('Minimum 8 caractères').fill('Nouveau-mdp-2026');
  await page.getByPlaceholder('Confirmer le mot de passe').fill('Nouveau-mdp-2026');
  await page.getByRole('button', { name: 'Modifier le mot de passe' }).click();
  // The server's refusal, shown as an error, and nothing else.
  await expect(page.locator('[data-sonner-toast][data-type="error"]')).toHaveText('Mot de passe actuel incorrect.');
  await expect(page.getByText('Mot de passe modifié avec succès')).toHaveCount(0);
  await expect(page).toHaveURL(/\/profil$/);
  await expect(page.getByRole('button', { name: 'Modifier le mot de passe' })).toBeVisible();
  // Still signed in: the profile loads again after a reload.
  await page.reload();
  await expect(page).toHaveURL(/\/profil$/);
  await expect(page.getByLabel('Prénom')).not.toHaveValue('');
});
