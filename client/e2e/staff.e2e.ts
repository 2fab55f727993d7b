import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';
import { choose, pickTeacher, toastWith } from './staffHelpers';

// Each run starts on a fresh seeded database; names are unique per run anyway so that a re-run against a
// running server still works.
const stamp = Date.now().toString().slice(-6);

test.describe('teachers', () => {
  test('a director adds a new teacher, then an existing platform user found by NPI', async ({ page }) => {
    await loginAs(page, DEMO_ACCOUNTS.director.email);
    await page.goto('/enseignants');
    await expect(page.getByText('Liste des enseignants')).toBeVisible();
    await expect(page.getByText(/^Année 2026-2027 - \d+ enseignant\(s\)$/)).toBeVisible();

    // New account, two steps.
    await page.getByRole('button', { name: 'Ajouter un enseignant' }).click();
    await page.getByRole('button', { name: /Nouvel enseignant/ }).click();
    const dialog = page.getByRole('dialog');
    await expect(dialog.getByText('Nouvel enseignant — Étape 1/2')).toBeVisible();
    await dialog.getByLabel(/^Prénom/).fill('Gildas');
    await dialog.getByLabel(/^Nom/).fill(`Houngbo${stamp}`);
    await dialog.getByLabel(/^Email/).fill(`gildas.${stamp}@exemple.bj`);
    await dialog.getByLabel(/^Téléphone/).fill('02');
    await expect(dialog.getByText('Le numéro doit commencer par 01 suivi de 8 chiffres')).toBeVisible();
    await dialog.getByLabel(/^Téléphone/).fill(`0196${stamp}`);
    await dialog.getByLabel(/^NPI/).fill(`4${stamp}123`);
    await dialog.getByRole('button', { name: 'Suivant' }).click();
    await expect(dialog.getByText('Nouvel enseignant — Étape 2/2')).toBeVisible();
    await choose(dialog, "Niveau d'études", 'Master (BAC+5)');
    await dialog.getByLabel(/^Diplôme/).fill('Master en Mathématiques');
    await dialog.getByLabel(/^Matières enseignées/).fill('Mathématiques');
    await dialog.getByLabel(/^Années d'expérience/).fill('3');
    await choose(dialog, 'Type de contrat', 'Vacataire');
    await expect(dialog.getByText('Le tarif horaire des vacataires se définit au niveau des affectations de classes.')).toBeVisible();
    await page.screenshot({ path: '../build/playwright-results/staff-wizard.png' });
    await dialog.getByRole('button', { name: 'Enregistrer' }).click();
    await expect(toastWith(page, 'Enseignant enregistré. Les identifiants ont été envoyés par email.')).toBeVisible();
    await expect(page.getByRole('dialog')).toHaveCount(0);
    await expect(page.getByRole('cell', { name: `Gildas Houngbo${stamp}` })).toBeVisible();
    // The subject typed in the wizard is one of the catalogue's: it is already his course.
    await expect(page.getByRole('row', { name: new RegExp(`Gildas Houngbo${stamp}`) }).getByText('Mathématiques')).toBeVisible();

    // Existing user: a teacher of the other school, found by NPI.
    await page.getByRole('button', { name: 'Ajouter un enseignant' }).click();
    await page.getByRole('button', { name: /Enseignant déjà inscrit sur Norbela/ }).click();
    const search = page.getByRole('dialog').getByLabel("NPI ou Email de l'enseignant");
    await search.fill('100000001');
    await expect(page.getByRole('dialog').getByRole('button', { name: 'Rechercher' })).toBeDisabled();
    await search.fill(DEMO_ACCOUNTS.teacherDirector.npi);
    await search.press('Enter');
    await expect(page.getByRole('dialog').getByText(`NPI : ${DEMO_ACCOUNTS.teacherDirector.npi}`)).toBeVisible();
    // Found by NPI, the account's e-mail is only shown masked.
    await expect(page.getByRole('dialog').getByText('e***@h***.test', { exact: true })).toBeVisible();
    await page.getByRole('dialog').getByRole('button', { name: "Ajouter à l'établissement" }).click();
    await expect(toastWith(page, "Enseignant ajouté à l'établissement.")).toBeVisible();
    await expect(page.getByRole('cell', { name: DEMO_ACCOUNTS.teacherDirector.npi })).toBeVisible();
    // The account also belongs to another school: its sign-in e-mail is its owner's to change.
    await page.getByRole('row', { name: new RegExp(DEMO_ACCOUNTS.teacherDirector.npi) }).getByRole('button', { name: 'Modifier' }).click();
    await expect(page.getByRole('dialog').getByLabel(/^Email/)).toBeDisabled();
    await expect(page.getByRole('dialog').getByText(/^Seul le titulaire du compte peut modifier cette adresse/)).toBeVisible();
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler' }).click();
    await page.screenshot({ path: '../build/playwright-results/staff-teachers.png', fullPage: true });
  });

  test('an application filed on the public page is listed and approved', async ({ page, browser }) => {
    const pdf = { mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n') };
    const applicant = await browser.newPage();
    await applicant.goto('/recrutement/1');
    await applicant.locator('#firstname').fill('Prisca');
    await applicant.locator('#lastname').fill(`Candidate${stamp}`);
    await applicant.locator('#email').fill(`prisca.${stamp}@exemple.bj`);
    await applicant.locator('#phone').fill(`0195${stamp}`);
    await applicant.locator('#npi').fill(`5${stamp}321`);
    await applicant.locator('#educationLevel').selectOption('licence');
    await applicant.locator('#yearsOfExperience').fill('2');
    await applicant.locator('#diploma').fill('Licence de Physique');
    await applicant.locator('#subjects').fill('Physique-Chimie');
    for (const input of await applicant.locator('input[type=file][required]').all()) await input.setInputFiles({ name: 'piece.pdf', ...pdf });
    await applicant.getByRole('button', { name: 'Envoyer ma candidature' }).click();
    await expect(applicant.locator('body')).toContainText(/candidature/i);
    await applicant.close();

    await loginAs(page, DEMO_ACCOUNTS.director.email);
    await page.goto('/recrutement/candidatures');
    await expect(page.getByText('Candidatures enseignants')).toBeVisible();
    await page.getByRole('searchbox').fill(`Candidate${stamp}`);
    const row = page.getByRole('row').filter({ hasText: `Prisca Candidate${stamp}` });
    await expect(row).toBeVisible();
    await expect(row.getByText('En attente')).toBeVisible();
    await row.getByRole('button', { name: 'Voir les détails' }).click();
    await expect(page.getByText('Informations personnelles')).toBeVisible();
    await expect(page.getByText('Licence de Physique')).toBeVisible();
    await expect(page.getByText('Documents joints')).toBeVisible();
    await page.screenshot({ path: '../build/playwright-results/staff-application.png', fullPage: true });

    await page.getByRole('button', { name: 'Approuver' }).click();
    const dialog = page.getByRole('dialog');
    await expect(dialog.getByText(`Vous êtes sur le point d'approuver la candidature de Prisca Candidate${stamp}.`)).toBeVisible();
    await dialog.getByRole('checkbox').first().click();
    await choose(dialog, 'Type de contrat', 'Permanent');
    await dialog.getByLabel('Salaire mensuel (FCFA)').fill('150000');
    await dialog.getByRole('button', { name: 'Tout sélectionner' }).click();
    await expect(dialog.getByText('12 mois sélectionnés')).toBeVisible();
    await dialog.getByRole('button', { name: 'Approuver' }).click();
    await expect(toastWith(page, 'Candidature approuvée')).toBeVisible();
    await expect(page.getByText('Candidatures enseignants')).toBeVisible();
    await page.getByRole('searchbox').fill(`Candidate${stamp}`);
    await expect(page.getByRole('row').filter({ hasText: `Prisca Candidate${stamp}` }).getByText('Approuvée')).toBeVisible();

    await page.goto('/enseignants');
    await expect(page.getByRole('cell', { name: `Prisca Candidate${stamp}` })).toBeVisible();
  });
});

test('assignments: a slot is created, a conflicting one is refused with the server message', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/enseignants/affectations');
  await expect(page.getByText('Selectionnez un enseignant pour voir ses affectations.')).toBeVisible();
  await pickTeacher(page, 'Agossou', 'Reine Agossou');
  await expect(page.getByRole('button', { name: 'Nouvelle affectation' })).toBeVisible();

  const create = async (classroom: string, start: string, end: string) => {
    await page.getByRole('button', { name: 'Nouvelle affectation' }).click();
    const dialog = page.getByRole('dialog');
    await choose(dialog, 'Classe', classroom);
    await choose(dialog, 'Matiere', 'Mathématiques');
    await choose(dialog, 'Jour de la semaine', 'Samedi');
    await dialog.getByLabel(/^Heure de debut/).fill(start);
    await dialog.getByLabel(/^Heure de fin/).fill(end);
    await dialog.getByRole('button', { name: "Creer l'affectation" }).click();
    return dialog;
  };
  await create('Terminale C', '14:00', '16:00');
  await expect(toastWith(page, 'Affectation creee avec succes')).toBeVisible();
  const row = page.getByRole('row').filter({ hasText: 'Terminale C' });
  await expect(row).toContainText('Classe entière');
  await expect(row).toContainText('Samedi');
  await expect(row).toContainText('14:00 - 16:00');

  const dialog = await create('Première D', '15:00', '17:00');
  await expect(toastWith(page, /^Conflit d'horaire : Reine Agossou enseigne déjà/)).toBeVisible();
  await expect(dialog).toBeVisible();
  await page.screenshot({ path: '../build/playwright-results/staff-assignments.png', fullPage: true });
});
