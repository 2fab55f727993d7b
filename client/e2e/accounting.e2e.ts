import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';

// The accountant records a gift received with its supporting document, then prints its receipt.
test('a revenue is recorded with a document and its receipt opens in a new window', async ({ page, context }) => {
  const label = `Don e2e ${Date.now().toString(36)}`;
  await loginAs(page, DEMO_ACCOUNTS.accountant.email);
  await page.goto('/comptabilite-avancee/recettes');
  await expect(page.getByRole('main').getByRole('heading', { name: 'Recettes', exact: true })).toBeVisible();
  await expect(page.getByText(/^Recettes de l'année · /)).toBeVisible();

  await page.getByRole('button', { name: 'Nouvelle recette' }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouvelle recette' });
  await dialog.getByLabel('Libellé').fill(label);
  await dialog.getByLabel('Montant').fill('125000');
  await dialog.getByRole('combobox', { name: 'Donateur' }).click();
  await page.getByRole('option', { name: /Fondation Espoir Bénin/ }).click();
  await dialog.locator('#attachments-input').setInputFiles({ name: 'justificatif.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await expect(dialog.getByText('justificatif.pdf')).toBeVisible();
  await dialog.getByRole('button', { name: 'Ajouter la recette' }).click();
  await expect(page.getByText(/Recette enregistrée \(reçu RCT-/)).toBeVisible();
  await expect(dialog).toBeHidden();

  await page.getByRole('searchbox', { name: 'Rechercher (élève, référence…)' }).fill(label);
  await page.keyboard.press('Enter');
  const row = page.getByRole('row', { name: new RegExp(label) });
  await expect(row).toHaveCount(1);
  await expect(row.getByText('1 pièce')).toBeVisible();
  await expect(row.getByText('125\u202F000 F')).toBeVisible();

  const popup = context.waitForEvent('page');
  await row.getByRole('button', { name: 'Imprimer le reçu' }).click();
  const receipt = await popup;
  await receipt.waitForURL(/^blob:/);
  await page.screenshot({ path: '../build/playwright-results/accounting-revenues.png', fullPage: true });
  await receipt.close();
});
