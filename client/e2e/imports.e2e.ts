import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';

// A student import end to end: the file's "Prenom" header is only guessed, the user maps it to the right
// column, the class written another way is matched, and the run reports what it wrote.
test.describe.configure({ mode: 'serial' });

const tag = Date.now().toString(36).slice(-5).toUpperCase();

test('student import with a guessed column corrected', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/import-eleves');
  await page.getByRole('tab', { name: '2. Import des élèves' }).click();
  await expect(page.getByText('Étape 1 / 3')).toBeVisible();

  // "Prenmos" is guessed as prenoms, "Famille" is not recognised: the user maps it to nom.
  const csv = `Famille;Prenmos;Date de naissance;Classe\nIMPORT${tag};Aïcha;05/09/2013;6ème A\nIMPORT${tag};Bio;31/02/2013;6e A\n`;
  await page.getByTestId('import-file').setInputFiles({ name: 'eleves.csv', mimeType: 'text/csv', buffer: Buffer.from(csv, 'utf-8') });
  await expect(page.getByText('Étape 2 / 3')).toBeVisible();
  await expect(page.getByText('Colonnes de votre fichier')).toBeVisible();
  await expect(page.getByRole('img', { name: 'Correspondance proposée automatiquement' })).toBeVisible();
  await expect(page.getByText('Colonnes indispensables encore absentes : nom')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Importer les 0 élève(s) valide(s)' })).toBeDisabled();

  await page.getByRole('combobox', { name: 'Colonne pour Famille' }).click();
  await page.getByRole('option', { name: 'nom', exact: true }).click();
  await expect(page.getByText('Colonnes indispensables encore absentes')).toBeHidden();
  await expect(page.getByTestId('import-row-2')).toContainText('OK');
  await expect(page.getByTestId('import-row-3')).toContainText('Date de naissance illisible : 31/02/2013.');

  // The unreadable date is typed again.
  const date = page.getByPlaceholder('JJ/MM/AAAA');
  await date.fill('28/02/2013');
  await date.press('Enter');
  await expect(page.getByTestId('import-row-3')).toContainText('OK');

  await page.getByRole('button', { name: 'Importer les 2 élève(s) valide(s)' }).click();
  await expect(page.getByText('Import terminé')).toBeVisible();
  await expect(page.getByText('Étape 3 / 3')).toBeVisible();
  await expect(page.getByTestId('import-tile-created')).toHaveText('2Élèves créés');
  await expect(page.getByTestId('import-tile-enrolled')).toHaveText('2Inscrits');
  await page.getByRole('button', { name: 'Nouvel import' }).click();
  await expect(page.getByText('Étape 1 / 3')).toBeVisible();
});
