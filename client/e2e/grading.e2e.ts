import type { Page } from '@playwright/test';
import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';

// A dean writes a grading formula in its French form and has the server test it; a teacher creates an
// assessment, types the grades down the column from the keyboard with an absence, saves them and reads
// the averages and ranks.

async function choose(page: Page, label: string, option: string | RegExp) {
  await page.getByLabel(label, { exact: true }).click();
  await page.getByRole('option', { name: option }).click();
}

test('a dean writes a formula from an example and tests it on sample grades', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.dean.email);
  await page.goto('/notation');
  await expect(page.getByText('Politiques de notation')).toBeVisible();
  await expect(page.getByTestId('grading-policy').filter({ hasText: 'Notation Collège' })).toContainText('(MOY(interro) + CHAQUE(devoir)) / (1 + NB(devoir))');

  await page.getByRole('button', { name: 'Nouvelle politique' }).click();
  await page.locator('#policy-name').fill('Notation essai');
  // A second category: its identifier follows its name.
  await page.getByRole('button', { name: 'Ajouter' }).click();
  await page.locator('#category-name-1').fill('Devoir surveillé');
  await expect(page.locator('#category-slug-1')).toHaveValue('devoir_surveille');
  await page.locator('#category-slug-1').fill('devoir');

  // A formula cut short: the server says where.
  await page.getByLabel('Formule', { exact: true }).fill('(MOY(interro) + 2');
  await page.getByRole('button', { name: 'Tester', exact: true }).click();
  await expect(page.getByTestId('formula-test-result')).toHaveText('Parenthèse fermante attendue à la position 18.');

  // The example of general teaching, on sample grades.
  await page.getByRole('button', { name: 'Enseignement général' }).click();
  await expect(page.getByLabel('Formule', { exact: true })).toHaveValue('(MOY(interro) + CHAQUE(devoir)) / (1 + NB(devoir))');
  await page.getByLabel('Interrogation (separees par des virgules)').fill('12, 15');
  await page.getByLabel('Devoir surveillé (separees par des virgules)').fill('8, 11.5');
  await page.getByRole('button', { name: 'Tester', exact: true }).click();
  await expect(page.getByTestId('formula-test-result')).toContainText('Formule valide');
  await expect(page.getByTestId('formula-test-result')).toContainText('Resultat : 11');

  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expect(page.getByText('Politique créée')).toBeVisible();
  await expect(page.getByTestId('grading-policy').filter({ hasText: 'Notation essai' })).toContainText('Devoir surveillé (devoir)');
});

test('a teacher creates an assessment, types grades with an absence and sees the ranking', async ({ page }) => {
  test.setTimeout(120_000);
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/evaluations');
  await choose(page, 'Classe', '3ème A');
  await choose(page, 'Cours', 'Physique-Chimie');
  await expect(page.getByRole('group', { name: 'Périodes' })).toBeVisible();
  await expect(page.getByText('Aucune évaluation pour cette période.')).toBeVisible();

  await page.getByRole('button', { name: 'Nouvelle évaluation' }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog.getByLabel('Note max')).toHaveValue('20');
  await dialog.getByLabel('Titre').fill('Interrogation sur les circuits');
  await dialog.getByRole('button', { name: 'Créer' }).click();
  await expect(page.getByText('Évaluation créée')).toBeVisible();
  const line = page.getByTestId('assessment-line').filter({ hasText: 'Interrogation sur les circuits' });
  await expect(line).toContainText('0 notes');

  await line.getByRole('link', { name: 'Saisir notes' }).click();
  await expect(page.getByRole('main').getByRole('heading', { name: 'Saisie des notes' })).toBeVisible();
  const fields = page.getByRole('textbox', { name: /^Note de / });
  await fields.first().click();
  // Down the column: a grade and Enter, an absence typed as "a", a grade and the down arrow; 25 is refused.
  await page.keyboard.type('15');
  await page.keyboard.press('Enter');
  await page.keyboard.type('a');
  await page.keyboard.type('25');
  await page.keyboard.type('.5');
  await page.keyboard.press('ArrowDown');
  const lines = page.getByTestId('grade-line');
  await expect(lines.nth(0).getByRole('textbox')).toHaveValue('15');
  await expect(lines.nth(1)).toContainText('ABS');
  await expect(lines.nth(2).getByRole('textbox')).toHaveValue('2.5');
  await expect(lines.nth(3).getByRole('textbox')).toBeFocused();
  await expect(page.getByText('3 modif.')).toBeVisible();
  await page.getByRole('button', { name: 'Enregistrer 3 notes' }).click();
  await expect(page.getByText('Notes enregistrées')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Aucune modification' })).toBeDisabled();

  await page.getByRole('link', { name: 'Retour aux évaluations' }).click();
  await expect(page.getByTestId('assessment-line').filter({ hasText: 'Interrogation sur les circuits' })).toContainText('3 notes');
  await page.getByRole('link', { name: 'Moyennes' }).click();
  await expect(page.getByRole('heading', { name: 'Moyennes des élèves' })).toBeVisible();
  const ranking = page.getByTestId('ranking-line');
  await expect(ranking.nth(0).getByTestId('average')).toHaveText('15.00');
  await expect(ranking.nth(0).getByTestId('rank')).toHaveText('1');
  await expect(ranking.nth(1).getByTestId('average')).toHaveText('2.50');
  await expect(ranking.nth(1).getByTestId('rank')).toHaveText('2');
  await expect(ranking.nth(2).getByTestId('rank')).toHaveText('—');
  await expect(page.getByText('Notés', { exact: true })).toBeVisible();
});
