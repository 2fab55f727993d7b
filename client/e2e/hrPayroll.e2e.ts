import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';

// The accountant lends money to an employee on the loans screen; three monthly statements later the
// employee's pay lines show the instalments, the last one being the balance. A down payment is then
// cancelled with a reason.
test.describe.configure({ mode: 'serial' });

const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];

async function token(request: APIRequestContext, username: string) {
  const answer = await request.post('/api/login', { data: { username, password: DEMO_PASSWORD }, headers: { 'Content-Type': 'application/json' } });
  expect(answer.ok(), await answer.text()).toBe(true);
  return `Bearer ${(await answer.json()).token}`;
}

/** Three months of the school year after this one (October to December when the year is ending), with their calendar year. */
async function comingMonths(request: APIRequestContext, auth: string) {
  const dashboard = await (await request.get('/api/dashboard/director', { headers: { Authorization: auth } })).json();
  const today = new Date().toLocaleDateString('en-CA', { timeZone: dashboard.school?.timezone ?? 'Africa/Porto-Novo' });
  const month = Number(today.slice(5, 7));
  const year = Number(today.slice(0, 4));
  const startYear = month >= 10 ? year : year - 1;
  const first = month >= 7 && month <= 9 ? 10 : (month % 12) + 1;
  return [0, 1, 2].map((i) => {
    const m = ((first - 1 + i) % 12) + 1;
    return { month: m, year: m >= 10 ? startYear : startYear + 1 };
  });
}

test('a loan is repaid across months on the employee pay lines', async ({ page, request }) => {
  const auth = await token(request, DEMO_ACCOUNTS.director.email);
  const months = await comingMonths(request, auth);

  await loginAs(page, DEMO_ACCOUNTS.accountant.email);
  await page.goto('/comptabilite-avancee/rh-payes');
  await page.getByRole('link', { name: /Prêts/ }).click();
  await expect(page.getByRole('main').getByRole('heading', { name: 'Prêts', exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Nouveau prêt' }).click();
  const dialog = page.getByRole('dialog');
  await choose(dialog, 'Bénéficiaire', /Estelle Dossou/);
  await dialog.getByLabel('Montant du prêt (XOF)').fill('100000');
  await choose(dialog, 'Mode de paiement', '571 - Caisse principale');
  await dialog.getByLabel("Nombre d'échéances").fill('3');
  await expect(dialog.getByLabel('Montant par échéance')).toHaveValue('33\u202F334 F');
  await choose(dialog, 'Mois du 1er paiement', MONTHS[months[0].month - 1]);
  await dialog.getByLabel('Année du 1er paiement').fill(String(months[0].year));
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(toastWith(page, 'Prêt enregistré.')).toBeVisible();
  const row = page.getByRole('row').filter({ hasText: 'Estelle Dossou' });
  await expect(row).toContainText('33\u202F334 F');
  await expect(row).toContainText(`${MONTHS[months[0].month - 1]} ${months[0].year}`);

  // Three months are generated; each is validated before the next, as the pay office does.
  const school = (await (await request.get('/api/dashboard/director', { headers: { Authorization: auth } })).json()).school.id;
  for (const [i, m] of months.entries()) {
    const generated = await request.post(`/api/schools/${school}/payroll-statements/generate`, { headers: { Authorization: auth }, data: { month: m.month } });
    expect(generated.ok(), await generated.text()).toBe(true);
    if (i < 2) {
      const id = (await generated.json()).id;
      const validated = await request.patch(`/api/payroll-statements/${id}/validate`, { headers: { Authorization: auth }, data: { validatedAt: '2026-12-01' } });
      expect(validated.ok(), await validated.text()).toBe(true);
    }
  }

  await page.goto('/comptabilite-avancee/rh-payes');
  await page.getByRole('link', { name: /Fiches de paie/ }).click();
  const expected = ['33\u202F334 F', '33\u202F334 F', '33\u202F332 F'];
  for (const [i, m] of months.entries()) {
    const line = page.getByRole('row').filter({ hasText: 'Estelle Dossou' }).filter({ hasText: `${MONTHS[m.month - 1]} ${m.year}` });
    await expect(line).toContainText(`Prêt : ${expected[i]}`);
  }
  await page.getByRole('row').filter({ hasText: 'Estelle Dossou' }).first().getByRole('link', { name: "Voir l'état" }).click();
  await expect(page).toHaveURL(/\/comptabilite\/etats-de-salaires\/\d+$/);
});

test('a down payment is cancelled with a reason', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.accountant.email);
  await page.goto('/comptabilite-avancee/rh-payes/accomptes');
  await expect(page.getByText('Aucun accompte pour cette année.')).toBeVisible();
  await page.getByRole('button', { name: 'Nouvel accompte' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(dialog.getByText('Le bénéficiaire est requis')).toBeVisible();
  await choose(dialog, 'Bénéficiaire', /Rodrigue Kpadonou/);
  await dialog.getByLabel('Montant (XOF)').fill('15000');
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(dialog.getByText('Le mode de paiement est requis')).toBeVisible();
  await choose(dialog, 'Mode de paiement', '571 - Caisse principale');
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(toastWith(page, 'Accompte enregistré.')).toBeVisible();

  const row = page.getByRole('row').filter({ hasText: 'Rodrigue Kpadonou' });
  await expect(row).toContainText('Payé');
  await row.getByRole('button', { name: 'Annuler' }).click();
  const cancel = page.getByRole('dialog');
  await expect(cancel.getByRole('heading', { name: "Annuler l'accompte" })).toBeVisible();
  await cancel.getByLabel("Motif d'annulation").fill('   ');
  await expect(cancel.getByRole('button', { name: "Confirmer l'annulation" })).toBeDisabled();
  await cancel.getByLabel("Motif d'annulation").fill('Saisie en double');
  await cancel.getByRole('button', { name: "Confirmer l'annulation" }).click();
  await expect(toastWith(page, 'Accompte annulé.')).toBeVisible();
  await expect(row).toContainText('Annulé');
  await expect(row.getByRole('button', { name: 'Annuler' })).toHaveCount(0);
});
