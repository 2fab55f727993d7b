import type { APIRequestContext, Page } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, loginAs, readQueue, test } from './fixtures';

// The cashier records fee payments for a student the direction registered (set up through the API):
// online (toast, counters and balances refreshed, receipt in a new window) and offline (queued, replayed once).
test.describe.configure({ mode: 'serial' });
// The cashier's computer runs on another clock than the school's (Porto-Novo, UTC+1): what the desk shows
// must not depend on it.
test.use({ timezoneId: 'Pacific/Honolulu' });

const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };
const tag = Date.now().toString(36).slice(-5).toUpperCase();
const lastname = `CAISSE${tag}`;

async function signIn(request: APIRequestContext, username: string): Promise<Record<string, string>> {
  const answer = await request.post('/api/login', { data: { username, password: DEMO_PASSWORD }, headers: JSON_HEADERS });
  expect(answer.ok(), await answer.text()).toBe(true);
  return { ...JSON_HEADERS, Authorization: `Bearer ${(await answer.json()).token}` };
}

async function call(request: APIRequestContext, headers: Record<string, string>, method: string, path: string, data?: unknown) {
  const answer = await request.fetch(path, { method, headers: { ...headers, 'X-Idempotency-Key': crypto.randomUUID() }, data });
  expect(answer.ok(), `${method} ${path}: ${await answer.text()}`).toBe(true);
  return answer.json();
}

/** A class with fees, payment tracking on, and one registered student owing 60 000 FCFA. */
async function prepareStudent(request: APIRequestContext) {
  const director = await signIn(request, DEMO_ACCOUNTS.director.email);
  const dashboard = await call(request, director, 'GET', '/api/dashboard/director');
  const schoolId = dashboard.school.id as string;
  const years = await call(request, director, 'GET', '/api/academic-years');
  const year = years.items.find((y: { inProgress: boolean }) => y.inProgress) ?? years.items[0];
  const classroom = await call(request, director, 'POST', `/api/schools/${schoolId}/classrooms`, { level: '4e', series: null, section: tag });
  const fees = await call(request, director, 'GET', `/api/schools/${schoolId}/classroom-fees?yearId=${year.id}`);
  const payload = fees.items.map((f: Record<string, unknown>) => {
    const mine = f.classroomId === classroom.id;
    const installments = mine ? null : ((f.installments as unknown[]) ?? []).length ? f.installments : null;
    return {
      classroomId: f.classroomId,
      registrationFee: mine ? 10000 : (f.registrationFee ?? 0),
      tuitionFee: mine ? 50000 : (f.tuitionFee ?? 0),
      installments,
      firstInstallmentMandatory: installments ? f.firstInstallmentMandatory : false,
      firstInstallmentFor: installments && f.firstInstallmentMandatory ? f.firstInstallmentFor : 'all',
    };
  });
  await call(request, director, 'POST', `/api/schools/${schoolId}/classroom-fees`, { yearId: year.id, fees: payload });
  const settings = await call(request, director, 'GET', `/api/schools/${schoolId}/registration-settings?yearId=${year.id}`);
  const body = { onlineRegistrationEnabled: false, preRegistrationRequired: false, accountingEnabled: true, registrationStartAt: null, registrationEndAt: null };
  if (settings.exists) await call(request, director, 'PATCH', `/api/registration-settings/${settings.settings.id}`, body);
  else await call(request, director, 'POST', `/api/schools/${schoolId}/registration-settings`, { yearId: year.id, ...body });
  await call(request, director, 'POST', `/api/schools/${schoolId}/registrations`, {
    yearId: year.id, classroomId: classroom.id, firstname: 'Rodrigue', lastname, birthIn: 'Cotonou', birthAt: '2012-02-03',
  });
  return { schoolId, yearId: year.id as string };
}

async function openPaymentFor(page: Page) {
  await page.getByRole('button', { name: 'Enregistrer une scolarité' }).click();
  const search = page.getByRole('dialog', { name: 'Sélectionner un élève' });
  await expect(search.getByText('Commencez une recherche ou sélectionnez un filtre pour afficher les élèves.')).toBeVisible();
  await search.getByPlaceholder('Matricule, N° EducMaster ou nom...').fill(lastname);
  await search.getByRole('button', { name: new RegExp(lastname) }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouveau paiement' });
  await expect(dialog.getByText('Resume des paiements')).toBeVisible();
  await expect(dialog.getByRole('combobox', { name: /Methode de paiement/ })).toBeEnabled();
  return dialog;
}

async function fillPayment(page: Page, dialog: ReturnType<Page['getByRole']>, amount: string) {
  await dialog.getByLabel(/^Montant/).fill(amount);
  await dialog.getByRole('combobox', { name: /Methode de paiement/ }).click();
  await page.getByRole('option', { name: 'Espèces' }).click();
}

const todayCard = (page: Page) => page.getByText("Encaissé aujourd'hui").locator('..');

/** The figures of the "today" card: amount in francs and number of operations. */
async function todayTakings(page: Page) {
  const [amount, operations] = await todayCard(page).locator('p').evaluateAll((lines) => lines.slice(1).map((p) => p.textContent ?? ''));
  return { amount: Number(amount.replace(/\D/g, '')), operations: Number(operations.replace(/\D/g, '')) };
}

/** "2026-03-05T14:06:09+01:00" as the school's clock reads it: "05/03/2026 14:06". */
const schoolClock = (iso: string) => `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(0, 4)} ${iso.slice(11, 16)}`;

test('records a payment online: toast, refreshed counters and balance, receipt in a new window', async ({ page, context, request }) => {
  await prepareStudent(request);
  await loginAs(page, DEMO_ACCOUNTS.cashier.email);
  await expect(page).toHaveURL(/\/caisse\/scolarites/);
  await expect(page.getByText('Ma caisse')).toBeVisible();
  await expect(todayCard(page)).toContainText('FCFA');
  const before = await todayTakings(page);

  const dialog = await openPaymentFor(page);
  await expect(dialog.getByRole('button', { name: 'Solde (60\u202F000 FCFA)' })).toBeVisible();
  await fillPayment(page, dialog, '15000');
  await dialog.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(page.getByText('Paiement enregistre')).toBeVisible();
  await expect(page.getByText('Paiement de 15\u202F000 FCFA cree avec succes.')).toBeVisible();
  await expect(dialog).toHaveCount(0);
  await expect.poll(() => todayTakings(page)).toEqual({ amount: before.amount + 15000, operations: before.operations + 1 });

  const row = page.getByRole('row', { name: new RegExp(lastname) }).first();
  await expect(row.getByText('15\u202F000 FCFA')).toBeVisible();
  // The row's time is the school's, the one its receipt prints, not the computer's.
  const cashier = await signIn(request, DEMO_ACCOUNTS.cashier.email);
  const [recorded] = (await call(request, cashier, 'GET', `/api/cashier/payments?search=${lastname}`)).items;
  expect(recorded.paidAt).toMatch(/\+01:00$/);
  await expect(row.getByText(schoolClock(recorded.paidAt))).toBeVisible();
  // The balance the search shows has followed the payment.
  await page.getByRole('button', { name: 'Enregistrer une scolarité' }).click();
  const search = page.getByRole('dialog', { name: 'Sélectionner un élève' });
  await search.getByPlaceholder('Matricule, N° EducMaster ou nom...').fill(lastname);
  await expect(search.getByText('Reste 45\u202F000')).toBeVisible();
  await page.keyboard.press('Escape');

  const popup = context.waitForEvent('page');
  await row.getByRole('button', { name: /Reçu/ }).click();
  const receipt = await popup;
  await receipt.waitForURL(/^blob:/);
  // The receipt's window cannot reach the desk and was not told where it came from.
  expect(await receipt.evaluate(() => ({ opener: window.opener, referrer: document.referrer }))).toEqual({ opener: null, referrer: '' });
  await page.screenshot({ path: '../build/playwright-results/cashier-desk.png' });
  await receipt.close();
});

test('a payment made offline is queued, then replayed once when the network returns', async ({ page, context, request }) => {
  await loginAs(page, DEMO_ACCOUNTS.cashier.email);
  await expect(page.getByText('Ma caisse')).toBeVisible();
  const dialog = await openPaymentFor(page);
  await expect(dialog.getByRole('button', { name: 'Solde (45\u202F000 FCFA)' })).toBeVisible();

  const sent: string[] = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && /\/api\/registrations\/[^/]+\/payments$/.test(r.url())) sent.push(r.headers()['x-idempotency-key'] ?? '');
  });
  await context.setOffline(true);
  await fillPayment(page, dialog, '5000');
  await dialog.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(page.getByText(/Modification enregistree hors-ligne/)).toBeVisible();
  await expect(dialog).toHaveCount(0);
  const [queued] = await readQueue(page);
  expect(queued).toMatchObject({ method: 'POST', status: 'pending' });
  expect(queued.endpoint).toMatch(/\/api\/registrations\/[^/]+\/payments$/);

  await context.setOffline(false);
  await expect(page.getByText('1 modification synchronisee')).toBeVisible();
  await expect.poll(() => readQueue(page)).toEqual([]);
  expect(sent).toEqual([queued.idempotencyKey]);
  await expect(page.getByRole('row', { name: new RegExp(lastname) })).toHaveCount(2);

  const cashier = await signIn(request, DEMO_ACCOUNTS.cashier.email);
  const list = await call(request, cashier, 'GET', `/api/cashier/payments?search=${lastname}`);
  expect(list.items.map((p: { amount: number }) => p.amount).sort()).toEqual([15000, 5000].sort());
  await page.getByRole('button', { name: 'Enregistrer une scolarité' }).click();
  const search = page.getByRole('dialog', { name: 'Sélectionner un élève' });
  await search.getByPlaceholder('Matricule, N° EducMaster ou nom...').fill(lastname);
  await expect(search.getByText('Reste 40\u202F000')).toBeVisible();
});

/** The saved cache as written on disk (at most once a second after each change). */
function savedCache(page: Page) {
  return page.evaluate(
    () =>
      new Promise<string>((resolve) => {
        const open = indexedDB.open('keyval-store');
        open.onsuccess = () => {
          const read = open.result.transaction('keyval', 'readonly').objectStore('keyval').get('norbela-query-cache');
          read.onsuccess = () => {
            open.result.close();
            resolve(JSON.stringify(read.result ?? null));
          };
        };
      }),
  );
}

/** Opens the desk and waits until the year's registrations and the methods are kept on this device. */
async function openDeskKeptForOffline(page: Page) {
  await loginAs(page, DEMO_ACCOUNTS.cashier.email);
  await expect(page.getByText('Ma caisse')).toBeVisible();
  await expect.poll(() => savedCache(page)).toContain('"payment-registration-index"');
  await expect.poll(() => savedCache(page)).toContain('"payment-methods"');
}

async function payOffline(page: Page, amount: string, remaining: string) {
  await page.getByRole('button', { name: 'Enregistrer une scolarité' }).click();
  const search = page.getByRole('dialog', { name: 'Sélectionner un élève' });
  await search.getByPlaceholder('Matricule, N° EducMaster ou nom...').fill(lastname.toLowerCase());
  await expect(search.getByText(/^Hors-ligne : recherche parmi les \d+ élèves enregistrés sur cet appareil/)).toBeVisible();
  await search.getByRole('button', { name: new RegExp(`${lastname}.*Reste ${remaining.replace(/\s/g, '\\s')}`) }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouveau paiement' });
  await expect(dialog.getByText(/^Hors-ligne : chiffres enregistrés le /)).toBeVisible();
  await expect(dialog.getByRole('button', { name: `Solde (${remaining} FCFA)` })).toBeVisible();
  await fillPayment(page, dialog, amount);
  await dialog.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(page.getByText('Modification enregistree hors-ligne', { exact: true })).toBeVisible();
  await expect(dialog).toHaveCount(0);
  await expect(page.getByTestId('queue-badge')).toHaveText('1');
  await expect(page.getByText('Failed to fetch')).toHaveCount(0);
}

test('offline at the desk: a student is found and paid from the figures kept on this device', async ({ page, context }) => {
  await openDeskKeptForOffline(page);
  await context.setOffline(true);
  await payOffline(page, '10000', '40\u202F000');

  await context.setOffline(false);
  await expect(page.getByText('1 modification synchronisee')).toBeVisible();
  await expect.poll(() => readQueue(page)).toEqual([]);
  await page.getByRole('button', { name: 'Enregistrer une scolarité' }).click();
  const search = page.getByRole('dialog', { name: 'Sélectionner un élève' });
  await search.getByPlaceholder('Matricule, N° EducMaster ou nom...').fill(lastname);
  await expect(search.getByText('Reste 30\u202F000')).toBeVisible();
});

test('the server down while the computer keeps its network: saved desk, payment queued, replayed when the server answers again', async ({ page }) => {
  await openDeskKeptForOffline(page);
  const sent: string[] = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && /\/api\/registrations\/[^/]+\/payments$/.test(r.url())) sent.push(r.headers()['x-idempotency-key'] ?? '');
  });
  // Only the server's API fails: the page itself and the system's network stay up.
  const refuse = (route: import('@playwright/test').Route) => route.abort('connectionrefused');
  await page.route('**/api/**', refuse);
  await page.reload();
  await expect(page.getByText('Ma caisse')).toBeVisible();
  await expect(page.getByText(/^Hors-ligne : chiffres enregistrés le /)).toBeVisible();
  await expect(page.getByText('Vous etes hors-ligne. Les modifications seront synchronisees automatiquement.')).toBeVisible();
  await expect(page.getByText('Accès refusé')).toHaveCount(0);
  expect(await page.evaluate(() => navigator.onLine)).toBe(true);
  await payOffline(page, '5000', '30\u202F000');
  expect(sent).toEqual([]);

  await page.unroute('**/api/**', refuse);
  // Nobody touches anything: the server is probed until it answers, then the queue is replayed.
  await expect(page.getByText('1 modification synchronisee')).toBeVisible({ timeout: 30_000 });
  const [key] = sent;
  expect(sent).toEqual([key]);
  await expect(page.getByText(/^Hors-ligne : chiffres enregistrés le /)).toHaveCount(0);
  await expect(page.getByText('Vous etes hors-ligne. Les modifications seront synchronisees automatiquement.')).toHaveCount(0);
  await page.getByRole('button', { name: 'Enregistrer une scolarité' }).click();
  const search = page.getByRole('dialog', { name: 'Sélectionner un élève' });
  await search.getByPlaceholder('Matricule, N° EducMaster ou nom...').fill(lastname);
  await expect(search.getByText('Reste 25\u202F000')).toBeVisible();
});
