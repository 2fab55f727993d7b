import type { Page } from '@playwright/test';
import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';

// One class of its own per run, walked through the direction's screens in order:
// class (series rules) → fees with instalments → registrations → detail and moratorium → report.
test.describe.configure({ mode: 'serial' });

const section = `Z${Date.now().toString(36).slice(-4).toUpperCase()}`;
const className = `3ème ${section}`;
const student = { lastname: 'AHOUANDJINOU', firstname: 'Mireille' };
const withParent = { lastname: 'KPADONOU', firstname: 'Serge' };

async function pick(page: Page, label: string | RegExp, option: string | RegExp) {
  await page.getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option, exact: typeof option === 'string' }).click();
}

test.beforeEach(async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
});

test('a class: the series field follows the level, and a level without series saves none', async ({ page }) => {
  await page.goto('/classes');
  await page.getByRole('button', { name: 'Ajouter une classe' }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouvelle classe' });
  await expect(dialog.getByRole('combobox', { name: /Série/ })).toHaveCount(0);
  await pick(page, /Niveau/, 'Terminale');
  await pick(page, /Série/, /^E - Mathématiques et techniques/);
  await dialog.getByLabel('Groupe').fill(section);
  // The level changes to one without series: the field goes and the series is sent as null.
  await pick(page, /Niveau/, '3ème');
  await expect(dialog.getByRole('combobox', { name: /Série/ })).toHaveCount(0);
  const sent = page.waitForRequest((r) => r.method() === 'POST' && /\/api\/schools\/[^/]+\/classrooms$/.test(r.url()));
  await dialog.getByRole('button', { name: 'Créer' }).click();
  expect((await sent).postDataJSON()).toEqual({ level: '3e', series: null, section });
  await expect(page.getByText('Classe créée avec succès')).toBeVisible();
  await page.getByPlaceholder('Rechercher une classe...').fill(section);
  const row = page.getByRole('row', { name: new RegExp(className) });
  await expect(row).toBeVisible();
  await expect(row.getByText('Collège')).toBeVisible();
  await page.screenshot({ path: '../build/playwright-results/enrolment-classes.png' });
});

test('fees with instalments: a wrong sum names the class, the right one saves; accounting is switched on', async ({ page }) => {
  await page.goto('/parametres?tab=fees');
  const row = page.getByTestId(`fee-row-${className}`);
  await row.getByLabel('Frais d\'inscription (FCFA)').fill('10000');
  await row.getByLabel('Frais de scolarite (FCFA)').fill('100000');
  await row.getByRole('combobox', { name: 'Tranches' }).click();
  await page.getByRole('option', { name: '2 tranches' }).click();
  const amounts = row.getByLabel('Montant (FCFA)');
  await amounts.nth(0).fill('40000');
  await amounts.nth(1).fill('40000');
  await expect(row.getByTestId('installment-total')).toHaveText('Total tranches : 80\u202F000 FCFA (attendu : 100\u202F000 FCFA)');
  await page.getByRole('button', { name: 'Enregistrer les frais' }).click();
  await expect(page.getByText(`La somme des tranches (80\u202F000 FCFA) ne correspond pas aux frais de scolarite (100\u202F000 FCFA) pour ${className}`)).toBeVisible();
  await amounts.nth(1).fill('60000');
  await page.getByRole('button', { name: 'Enregistrer les frais' }).click();
  await expect(page.getByText('Frais enregistres avec succes')).toBeVisible();
  await page.screenshot({ path: '../build/playwright-results/enrolment-fees.png', fullPage: false });

  await page.getByRole('tab', { name: 'Inscriptions' }).click();
  await expect(page).toHaveURL(/tab=registrations/);
  const accounting = page.getByRole('switch', { name: 'Activer le suivi comptable' });
  if ((await accounting.getAttribute('data-state')) !== 'checked') await accounting.click();
  await page.getByRole('button', { name: /^(Enregistrer|Mettre a jour)$/ }).click();
  await expect(page.getByText(/Parametres (crees|mis a jour) avec succes/)).toBeVisible();
});

test('registers a student without parent, then one with a parent', async ({ page }) => {
  await page.goto('/inscriptions');
  for (const [who, parent] of [[student, false], [withParent, true]] as const) {
    await page.getByRole('button', { name: 'Nouvelle inscription' }).click();
    const dialog = page.getByRole('dialog', { name: 'Nouvelle inscription' });
    await pick(page, /Classe/, className);
    await dialog.getByLabel('Nom', { exact: false }).first().fill(who.lastname);
    await dialog.getByLabel(/^Prénom/).first().fill(who.firstname);
    await dialog.getByLabel(/Date de naissance/).fill('2013-05-14');
    await dialog.getByLabel(/Lieu de naissance/).fill('Porto-Novo, Bénin');
    if (parent) {
      await dialog.getByLabel('Ajouter les informations du parent').check();
      await dialog.getByLabel(/Numéro NPI/).fill('12345');
      await dialog.getByRole('button', { name: "Inscrire l'élève" }).click();
      await expect(dialog.getByText('Le NPI doit contenir exactement 10 chiffres')).toBeVisible();
      await dialog.getByLabel(/Numéro NPI/).fill(`20${Date.now().toString().slice(-8)}`);
      await dialog.getByLabel(/Nom du parent/).fill('KPADONOU');
      await dialog.getByLabel(/Prénom du parent/).fill('Bertin');
      await dialog.getByLabel(/Téléphone du parent/).fill('+229 97 00 11 22');
      await pick(page, /smartphone/, 'Oui');
    }
    const sent = page.waitForRequest((r) => r.method() === 'POST' && /\/registrations$/.test(r.url()));
    await dialog.getByRole('button', { name: "Inscrire l'élève" }).click();
    const body = (await sent).postDataJSON();
    expect('npiNumber' in body).toBe(parent);
    await expect(page.getByText('Inscription créée')).toBeVisible();
    await expect(dialog).toHaveCount(0);
  }
  await page.getByPlaceholder('Rechercher un eleve...').fill(student.lastname);
  const row = page.getByRole('row', { name: new RegExp(student.lastname) });
  await expect(row).toBeVisible();
  await expect(row.getByText('110\u202F000').first()).toBeVisible();
  await page.screenshot({ path: '../build/playwright-results/enrolment-registrations.png' });
});

test('the detail grants a moratorium whose sum must match the tuition', async ({ page }) => {
  await page.goto('/inscriptions');
  await page.getByPlaceholder('Rechercher un eleve...').fill(student.lastname);
  await page.getByRole('row', { name: new RegExp(student.lastname) }).getByRole('link', { name: 'Voir le detail' }).click();
  await expect(page.getByText("Informations de l'eleve")).toBeVisible();
  await expect(page.getByText('Aucun paiement enregistre.')).toBeVisible();
  await page.getByRole('button', { name: 'Échéancier personnalisé' }).click();
  const dialog = page.getByRole('dialog', { name: 'Échéancier personnalisé (moratoire)' });
  // The class's two instalments are the starting point.
  await expect(dialog.getByLabel('Montant (FCFA)').nth(1)).toHaveValue('60000');
  await dialog.getByRole('combobox', { name: 'Nombre de tranches' }).click();
  await page.getByRole('option', { name: '3 tranches' }).click();
  const amounts = dialog.getByLabel('Montant (FCFA)');
  await amounts.nth(0).fill('40000');
  await amounts.nth(1).fill('30000');
  await amounts.nth(2).fill('20000');
  await dialog.getByLabel('Motif du moratoire').fill('Demande du parent');
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(dialog.getByRole('alert')).toContainText('La somme des tranches (90\u202F000 FCFA) doit être égale aux frais de l\'élève (100\u202F000 FCFA).');
  await amounts.nth(2).fill('30000');
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.getByText(/Échéancier enregistré/)).toBeVisible();
  await page.goto('/inscriptions');
  await page.getByPlaceholder('Rechercher un eleve...').fill(student.lastname);
  await expect(page.getByRole('row', { name: new RegExp(student.lastname) }).getByText('Moratoire')).toBeVisible();
});

test('exports the class payment report under its file name', async ({ page }) => {
  await page.goto('/inscriptions');
  await page.getByRole('button', { name: 'Exporter' }).click();
  const dialog = page.getByRole('dialog', { name: "Exporter l'état de paiement" });
  await expect(dialog.getByRole('button', { name: 'Exporter en PDF' })).toBeDisabled();
  await pick(page, 'Niveau', '3ème');
  await pick(page, 'Classe', className);
  const download = page.waitForEvent('download');
  await dialog.getByRole('button', { name: 'Exporter en PDF' }).click();
  expect((await download).suggestedFilename()).toBe(`etat-paiement-3eme-${section.toLowerCase()}.pdf`);
  await expect(page.getByText('État de paiement exporté')).toBeVisible();
});
