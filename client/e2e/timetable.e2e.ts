import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';
import { choose, navigateInApp, pickTeacher, toastWith } from './staffHelpers';

const stamp = Date.now().toString().slice(-5);

test('slots assigned to a class and its sub-group show in its timetable, filtered by sub-group, and export as a PDF', async ({ page }) => {
  test.setTimeout(120_000);
  const group = `Atelier ${stamp}`;
  await loginAs(page, DEMO_ACCOUNTS.director.email);

  // A sub-group for the class, created from the timetable view.
  await page.goto('/emplois-du-temps');
  await expect(page.getByText('Sélectionnez une classe pour voir son emploi du temps.')).toBeVisible();
  await choose(page, 'Sélectionner une classe', 'Première C');
  await expect(page.getByText('Aucun cours programmé pour cette classe.')).toBeVisible();
  await page.getByRole('button', { name: 'Gérer les groupes' }).click();
  const groups = page.getByRole('dialog');
  await groups.getByPlaceholder('Nom du nouveau groupe (ex. Groupe Cuisine)').fill(group);
  await groups.getByRole('button', { name: 'Ajouter' }).click();
  await expect(toastWith(page, 'Groupe créé')).toBeVisible();
  await groups.getByRole('button', { name: 'Fermer' }).first().click();

  // A whole-class slot and a sub-group slot for a teacher with free time on Saturday.
  await navigateInApp(page, '/enseignants/affectations');
  await pickTeacher(page, 'Hounsa', 'Marcel Hounsa');
  const create = async (start: string, end: string, course: string, withGroup: boolean) => {
    await page.getByRole('button', { name: 'Nouvelle affectation' }).click();
    const dialog = page.getByRole('dialog');
    await choose(dialog, 'Classe', 'Première C');
    if (withGroup) await choose(dialog, 'Groupe', group);
    await choose(dialog, 'Matiere', course);
    await choose(dialog, 'Jour de la semaine', 'Samedi');
    await dialog.getByLabel(/^Heure de debut/).fill(start);
    await dialog.getByLabel(/^Heure de fin/).fill(end);
    await dialog.getByRole('button', { name: "Creer l'affectation" }).click();
    await expect(toastWith(page, 'Affectation creee avec succes').first()).toBeVisible();
    await expect(dialog).toHaveCount(0);
  };
  await create('08:00', '10:00', 'Histoire-Géographie', false);
  await create('10:00', '12:00', 'Informatique', true);
  await expect(page.getByRole('row').filter({ hasText: group })).toContainText('10:00 - 12:00');

  // The class timetable shows both; a sub-group filter keeps its slots and the whole-class ones.
  await navigateInApp(page, '/emplois-du-temps');
  await choose(page, 'Sélectionner une classe', 'Première C');
  const saturday = page.getByTestId('timetable-day-6');
  await expect(saturday.getByTestId('timetable-slot')).toHaveCount(2);
  await expect(saturday).toContainText('Histoire-Géographie');
  await expect(saturday).toContainText(`👥 ${group}`);
  await expect(page.getByText('Emploi du temps - Première C')).toBeVisible();
  await choose(page, 'Groupe', group);
  await expect(page.getByText(`Emploi du temps - Première C — ${group}`)).toBeVisible();
  await expect(saturday.getByTestId('timetable-slot')).toHaveCount(2);
  await page.screenshot({ path: '../build/playwright-results/timetable-grid.png', fullPage: true });

  // The PDF: one light A4 landscape page of text and boxes, saved through the download.
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Télécharger PDF' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('emploi-du-temps-Premiere-C.pdf');
  const dir = mkdtempSync(join(tmpdir(), 'timetable-pdf-'));
  const path = join(dir, 'emploi.pdf');
  await file.saveAs(path);
  const pdf = readFileSync(path);
  expect(pdf.subarray(0, 5).toString()).toBe('%PDF-');
  expect(pdf.length).toBeLessThan(500_000);
  const info = execFileSync('pdfinfo', [path]).toString();
  expect(info).toMatch(/Pages:\s+1/);
  expect(info).toMatch(/Page size:\s+841\.89 x 595\.28 pts \(A4\)/);
  // What the grid shows can be read in the document: the group's filter, both slots and their teacher.
  const text = execFileSync('pdftotext', [path, '-']).toString();
  for (const shown of [`Emploi du temps - Première C — ${group}`, 'Samedi', 'Histoire-Géographie', 'Informatique', `Groupe ${group}`, '08:00 - 10:00', '10:00 - 12:00', 'Marcel Hounsa'])
    expect(text).toContain(shown);
  execFileSync('pdftoppm', ['-png', '-r', '60', path, '../build/playwright-results/timetable-pdf']);
  rmSync(dir, { recursive: true, force: true });
  await expect(page.getByRole('button', { name: 'Télécharger PDF' })).toBeEnabled();
});
