import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';

// A parent files a registration request on the school's public page; the direction approves it into a
// class and enrols the child with a first payment.
const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };
const tag = Date.now().toString(36).slice(-5).toUpperCase();
const lastname = `PREINS${tag}`;
const pdf = { mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n') };

async function call(request: APIRequestContext, headers: Record<string, string>, method: string, path: string, data?: unknown) {
  const answer = await request.fetch(path, { method, headers: { ...headers, 'X-Idempotency-Key': crypto.randomUUID() }, data });
  expect(answer.ok(), `${method} ${path}: ${await answer.text()}`).toBe(true);
  return answer.json();
}

/** Online registration open for the year in progress, and a CM2 class of its own with fees. */
async function prepareSchool(request: APIRequestContext) {
  const login = await request.post('/api/login', { data: { username: DEMO_ACCOUNTS.director.email, password: DEMO_PASSWORD }, headers: JSON_HEADERS });
  expect(login.ok()).toBe(true);
  const director = { ...JSON_HEADERS, Authorization: `Bearer ${(await login.json()).token}` };
  const dashboard = await call(request, director, 'GET', '/api/dashboard/director');
  const schoolId = dashboard.school.id as string;
  const years = await call(request, director, 'GET', '/api/academic-years');
  const year = years.items.find((y: { inProgress: boolean }) => y.inProgress) ?? years.items[0];
  const settings = await call(request, director, 'GET', `/api/schools/${schoolId}/registration-settings?yearId=${year.id}`);
  await call(request, director, 'PATCH', `/api/registration-settings/${settings.settings.id}`, {
    onlineRegistrationEnabled: true,
    preRegistrationRequired: true,
    accountingEnabled: true,
    registrationStartAt: '2020-01-01T08:00',
    registrationEndAt: '2099-12-31T23:59',
  });
  const classroom = await call(request, director, 'POST', `/api/schools/${schoolId}/classrooms`, { level: 'CM2', series: null, section: tag });
  await call(request, director, 'POST', `/api/schools/${schoolId}/classroom-fees`, {
    yearId: year.id,
    fees: [{ classroomId: classroom.id, registrationFee: 15000, tuitionFee: 90000, installments: [{ amount: 90000, dueDate: null }] }],
  });
  return { director, schoolId, yearId: year.id as string, classroomId: classroom.id as string, className: classroom.fullName as string };
}

test('a parent files a request online and the direction approves and enrols it with a payment', async ({ page, browser, request }) => {
  const school = await prepareSchool(request);

  const parent = await browser.newPage();
  await parent.goto(`/inscription/${school.schoolId}`);
  await parent.locator('#lastname').fill(lastname);
  await parent.locator('#firstname').fill('Mariam');
  await parent.locator('#birthAt').fill('2015-05-20');
  await parent.locator('#birthIn').fill('Porto-Novo');
  await parent.locator('#gender').selectOption('female');
  await parent.locator('#requestedClass').selectOption('CM2');
  await parent.locator('#parentLastname').fill('Adoko');
  await parent.locator('#parentFirstname').fill('Bernard');
  await parent.locator('#parentPhone').fill('0196123456');
  await parent.locator('#parentEmail').fill(`bernard.${tag.toLowerCase()}@famille.bj`);
  for (const input of await parent.locator('input[type=file][required]').all()) await input.setInputFiles({ name: 'piece.pdf', ...pdf });
  await parent.getByRole('button', { name: 'Envoyer la demande' }).click();
  await expect(parent.getByText("Votre demande d'inscription a bien été envoyée.")).toBeVisible();
  const reference = (await parent.locator('.ref').textContent())?.trim() ?? '';
  expect(reference).toMatch(/^PRE-\d{4}-\d{6}$/);
  await parent.close();

  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/preinscriptions');
  await page.getByRole('searchbox').fill(lastname);
  const row = page.getByRole('row').filter({ hasText: reference });
  await expect(row).toBeVisible();
  await expect(row.getByText('En attente')).toBeVisible();
  await page.screenshot({ path: '../build/playwright-results/preregistrations-list.png', fullPage: true });

  await row.getByRole('button', { name: 'Approuver' }).click();
  const approve = page.getByRole('dialog');
  await expect(approve.getByText('Nouvel eleve')).toBeVisible();
  await choose(approve, 'Selectionnez la section/groupe', school.className);
  await page.screenshot({ path: '../build/playwright-results/preregistrations-approve.png', fullPage: true });
  await approve.getByRole('button', { name: 'Approuver' }).click();
  await expect(toastWith(page, 'Preinscription approuvee')).toBeVisible();
  await expect(row.getByText('Approuvee')).toBeVisible();

  await row.getByRole('button', { name: 'Voir les details' }).click();
  await expect(page.getByText(`Preinscription ${reference}`)).toBeVisible();
  await expect(page.getByText('Classe attribuee')).toBeVisible();
  await expect(page.getByText('Documents fournis (')).toBeVisible();
  await page.getByRole('button', { name: 'Enregistrer un paiement' }).click();
  const pay = page.getByRole('dialog');
  await pay.getByRole('button', { name: 'Especes' }).click();
  await pay.getByLabel('Montant (FCFA) *').fill('25000');
  await expect(pay.getByText('Le paiement sera enregistre comme confirme.', { exact: false })).toBeVisible();
  await page.screenshot({ path: '../build/playwright-results/preregistrations-payment.png', fullPage: true });
  await pay.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(toastWith(page, 'Paiement enregistre')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Entrer en classe' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Enregistrer un paiement' })).toHaveCount(0);
  await page.screenshot({ path: '../build/playwright-results/preregistrations-detail.png', fullPage: true });

  // The child is registered in the class with the payment on his balance.
  const list = await call(request, school.director, 'GET', `/api/schools/${school.schoolId}/registrations?yearId=${school.yearId}&classroomId=${school.classroomId}`);
  expect(list.items).toHaveLength(1);
  expect(list.items[0].student.lastname).toBe(lastname);
  expect(list.items[0].totalPaid).toBe(25000);
});
