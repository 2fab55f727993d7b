import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';
import { call, schoolNow, signIn } from './summerHelpers';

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

// The demo teacher files an assessment of one of his summer classes under the summer period, grades a child
// on the summer grade sheet and comes back to the summer list, where the grade is counted.
test('the teacher creates a summer assessment and enters a grade', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/vacances/evaluations');
  await choose(page, 'Classe', 'CM2');
  await choose(page, 'Cours', 'SVT');
  const title = `Bilan vacances ${tag}`;
  await page.getByRole('button', { name: 'Nouvelle evaluation' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Titre').fill(title);
  await dialog.getByRole('button', { name: 'Créer' }).click();
  await expect(toastWith(page, 'Évaluation créée')).toBeVisible();
  const line = page.getByTestId('assessment-line').filter({ hasText: title });
  await expect(line).toContainText('0 notes');

  await line.getByRole('link', { name: 'Saisir notes' }).click();
  await expect(page).toHaveURL(/\/enseignant\/vacances\/evaluations\/\d+\/notes\?/);
  await expect(page.getByRole('main').getByRole('heading', { name: 'Saisie des notes' })).toBeVisible();
  await page.getByRole('textbox', { name: /^Note de / }).first().click();
  await page.keyboard.type('8');
  await page.getByRole('button', { name: 'Enregistrer 1 note' }).click();
  await expect(toastWith(page, 'Notes enregistrées')).toBeVisible();

  await page.getByRole('link', { name: 'Retour aux évaluations' }).click();
  await expect(page).toHaveURL(/\/enseignant\/vacances\/evaluations\?/);
  await expect(page.getByTestId('assessment-line').filter({ hasText: title })).toContainText('1 note');
});

// The demo teacher teaches a summer class today (the direction opens the period now and gives him a slot of
// today through the API); he starts the lesson from his summer timetable, takes the roll call, ends it and
// finds it in his summer history.
test('the teacher runs a summer lesson from the summer timetable and finds it in the summer history', async ({ page, request }) => {
  const now = schoolNow();
  test.skip(now.weekday === 7 || now.hour >= 23, 'summer timetables show no Sunday, and no lesson can still come this late');
  const director = await signIn(request, DEMO_ACCOUNTS.director.email);
  const teacher = await signIn(request, DEMO_ACCOUNTS.teacher.email);
  const years = await call(request, director, 'GET', '/api/academic-years');
  const year = years.items.find((y: { inProgress: boolean }) => y.inProgress);
  const stored = await call(request, director, 'GET', `/api/schools/1/summer-course-period?yearId=${year.id}`);
  const end = stored.period && stored.period.endDate > schoolNow(30).date ? stored.period.endDate : '2099-08-28';
  const period = await call(request, director, 'POST', '/api/schools/1/summer-course-period', {
    yearId: year.id,
    startDate: schoolNow(-7).date,
    endDate: end,
    defaultRegistrationFee: stored.period?.defaultRegistrationFee ?? null,
  });
  const periodId = period.id as string;
  const classes = await call(request, director, 'GET', `/api/summer-course-periods/${periodId}/classrooms`);
  const cm2 = classes.items.find((c: { classroom: { fullName: string } }) => c.classroom.fullName === 'CM2');
  const courses = await call(request, director, 'GET', '/api/courses?search=SVT');
  const svt = courses.items.find((c: { name: string }) => c.name === 'SVT');
  const mine = await call(request, teacher, 'GET', '/api/teacher/summer-courses?schoolId=1');
  await call(
    request,
    director,
    'POST',
    `/api/summer-course-periods/${periodId}/timetables`,
    { classroomId: cm2.classroom.id, courseId: svt.id, membershipId: mine.membership.id, dayOfWeek: now.weekday, startTime: '11:00', endTime: '23:59', hourlyRate: 2000 },
    [409], // already there from an earlier run on this database
  );

  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/vacances/emploi-du-temps');
  const card = page.getByRole('listitem').filter({ hasText: 'SVT' }).filter({ hasText: '11:00 - 23:59' });
  await card.getByRole('link', { name: /^(Gerer|Demarrer)$/ }).click();
  await expect(page).toHaveURL(/summerCourse=1/);
  await expect(page.getByText('Appel des élèves')).toBeVisible();
  const lines = page.getByRole('main').getByRole('listitem');
  await expect(lines.first()).toBeVisible();
  const count = await lines.count();
  for (let i = 0; i < count; i++) await lines.nth(i).getByRole('button', { name: 'Présent', exact: true }).click();
  await expect(page.getByTestId('roll-call-summary')).not.toContainText('non marqué');
  const arrival = page.getByLabel(/^Heure d'arrivée/);
  await arrival.fill('');
  await arrival.pressSequentially('1100');
  await page.getByLabel('Heure de départ').pressSequentially('2359');
  await page.getByLabel('Notions abordées').fill('Le cycle de l\'eau.');
  page.once('dialog', (d) => void d.accept());
  await page.getByRole('button', { name: 'Terminer le cours' }).click();
  await expect(page.getByText('Séance terminée avec succès')).toBeVisible();
  await expect(page).toHaveURL(/\/enseignant\/vacances\/emploi-du-temps$/);

  await page.getByRole('link', { name: 'Historique séances' }).last().click();
  await expect(page).toHaveURL(/\/enseignant\/vacances\/sessions$/);
  await expect(page.getByText(/^Periode : /)).toBeVisible();
  const session = page.getByRole('button').filter({ hasText: '11:00 - 23:59 · SVT' });
  await expect(session).toContainText(`${count}/${count}`);
  await session.click();
  await expect(page.getByText(`${count} present${count > 1 ? 's' : ''}`, { exact: true })).toBeVisible();
  await expect(page.getByText("Le cycle de l'eau.")).toBeVisible();
});
