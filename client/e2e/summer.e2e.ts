import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';

// Summer courses: the director extends the school's summer period and adds a class with a slot, a parent
// registers a child in it on the public page, the cashier records a payment at the desk, and the direction
// finds the payment in the summer payments list.
const tag = Date.now().toString(36).slice(-5).toUpperCase();
const child = `VACANCES${tag}`;

test('a summer class is set up, a parent registers online and the cashier records the payment', async ({ page, browser }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/cours-de-vacances');
  await expect(page.getByText('Periode des cours de vacances')).toBeVisible();
  const update = page.getByRole('button', { name: 'Mettre a jour' });
  // The stored values leave nothing to save; a start equal to the end neither.
  await expect(update).toBeDisabled();
  const end = page.getByLabel('Date de fin *');
  await end.fill(await page.getByLabel('Date de debut *').inputValue());
  await expect(update).toBeDisabled();
  await end.fill('2099-08-28');
  await update.click();
  await expect(toastWith(page, 'Période des cours de vacances mise à jour.')).toBeVisible();

  // A class of its own with its fees.
  await page.getByRole('tab', { name: 'Classes' }).click();
  await expect(page).toHaveURL(/tab=classrooms/);
  await expect(page.getByText("Lien d'inscription aux cours de vacances")).toBeVisible();
  await page.getByRole('combobox', { name: 'Classe a ajouter' }).click();
  const option = page.getByRole('option').first();
  const className = (await option.textContent())!.trim();
  await option.click();
  await page.getByLabel('Frais cours (FCFA)').fill('18000');
  await page.getByRole('button', { name: 'Ajouter' }).click();
  await expect(toastWith(page, 'Classe ajoutée aux cours de vacances.')).toBeVisible();
  const row = page.getByRole('row').filter({ hasText: className });
  await expect(row).toContainText('18 000 FCFA');
  await expect(row).toContainText('Par defaut');

  // Its timetable: a slot ending before it starts is refused by the server.
  await page.getByRole('tab', { name: 'Emplois du temps' }).click();
  await choose(page, 'Classe', className);
  await page.getByRole('button', { name: 'Ajouter' }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouvelle affectation' });
  await dialog.locator('#slot-course').click();
  await page.getByRole('option', { name: 'Mathématiques', exact: true }).click();
  await dialog.locator('#slot-teacher').click();
  await page.getByRole('option', { name: /Agossou/ }).click();
  await dialog.locator('#slot-day').click();
  await page.getByRole('option', { name: 'Samedi', exact: true }).click();
  await dialog.getByLabel('Heure de debut *').fill('11:00');
  await dialog.getByLabel('Heure de fin *').fill('10:00');
  await dialog.getByLabel('Tarif horaire (FCFA)').fill('2500');
  await dialog.getByRole('button', { name: "Creer l'affectation" }).click();
  await expect(toastWith(page, "L'heure de fin doit être après l'heure de début.")).toBeVisible();
  await dialog.getByLabel('Heure de fin *').fill('12:30');
  await dialog.getByRole('button', { name: "Creer l'affectation" }).click();
  await expect(toastWith(page, 'Affectation créée.')).toBeVisible();
  await expect(page.getByText('1 affectation', { exact: true })).toBeVisible();
  await expect(page.getByRole('row').filter({ hasText: 'Samedi' })).toContainText('2500 FCFA');

  // A parent registers a child on the public page.
  const parent = await browser.newPage();
  await parent.goto('/inscription-vacances/1');
  await parent.locator('#lastname').fill(child);
  await parent.locator('#firstname').fill('Aurore');
  await parent.locator('#summerClassroomId').selectOption({ label: `${className} — 23\u202f000 FCFA` });
  await parent.locator('#parentLastname').fill('Houénou');
  await parent.locator('#parentFirstname').fill('Rose');
  await parent.locator('#parentPhone').fill('0196554433');
  await parent.getByRole('button', { name: 'Inscrire mon enfant' }).click();
  await expect(parent.getByText('Inscription enregistrée.')).toBeVisible();
  await expect(parent.locator('#reste')).toHaveText('23\u202f000 FCFA');
  await parent.close();

  // The cashier records a payment at the desk.
  const desk = await browser.newPage();
  await loginAs(desk, DEMO_ACCOUNTS.cashier.email);
  await desk.getByRole('link', { name: 'Cours de vacances' }).click();
  await desk.getByPlaceholder('Rechercher un élève...').fill(child);
  const registration = desk.getByRole('table', { name: 'Inscriptions aux cours de vacances' }).getByRole('row').filter({ hasText: child });
  await expect(registration).toContainText('23\u202f000');
  await registration.getByRole('button', { name: 'Encaisser' }).click();
  const payment = desk.getByRole('dialog', { name: 'Encaisser un paiement' });
  await payment.getByLabel('Montant (FCFA)').fill('30000');
  await payment.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(payment.getByText(/Le montant dépasse le reste à payer/)).toBeVisible();
  await payment.getByLabel('Montant (FCFA)').fill('10000');
  await payment.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(toastWith(desk, /Paiement enregistré \(RVAC-/)).toBeVisible();
  await expect(registration).toContainText('13\u202f000');
  await desk.close();

  // The direction sees it among the summer payments and the registrations.
  await page.goto(`/comptabilite/paiements-vacances?search=${child}`);
  const paid = page.getByRole('row').filter({ hasText: child });
  await expect(paid).toContainText('10\u202f000 FCFA');
  await expect(paid).toContainText('Espèces');
  await expect(paid.getByRole('button', { name: 'Reçu' })).toBeVisible();
  await page.goto(`/inscriptions-vacances?search=${child}`);
  const listed = page.getByRole('row').filter({ hasText: child });
  await expect(listed).toContainText('Rose Houénou');
  await expect(listed).toContainText('13\u202f000');
});
