import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, forgetSession, loginAs, test } from './fixtures';

// The director generates the month's pay statement, reviews the teacher's line and its invoice, validates
// the statement and pays the line; the teacher then sees the line paid in his own pay.
test.describe.configure({ mode: 'serial' });

const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];

async function token(request: APIRequestContext, username: string) {
  const answer = await request.post('/api/login', { data: { username, password: DEMO_PASSWORD }, headers: { 'Content-Type': 'application/json' } });
  expect(answer.ok(), await answer.text()).toBe(true);
  return `Bearer ${(await answer.json()).token}`;
}

test('a month is generated, reviewed, validated and paid, and the teacher sees it', async ({ page, request }) => {
  // The school's month of today: the demo teacher's completed sessions of the last weeks fall in it.
  const director = await token(request, DEMO_ACCOUNTS.director.email);
  const dashboard = await (await request.get('/api/dashboard/director', { headers: { Authorization: director } })).json();
  const today = new Date().toLocaleDateString('en-CA', { timeZone: dashboard.school?.timezone ?? 'Africa/Porto-Novo' });
  const month = MONTHS[Number(today.slice(5, 7)) - 1];

  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/comptabilite/etats-de-salaires');
  await page.getByRole('button', { name: 'Générer un état' }).click();
  await page.getByRole('combobox', { name: 'Mois' }).click();
  await page.getByRole('option', { name: month, exact: true }).click();
  await page.getByRole('button', { name: 'Générer', exact: true }).click();
  const row = page.getByRole('row').filter({ hasText: month }).filter({ hasText: 'Brouillon' });
  await expect(row).toBeVisible();
  await row.getByRole('button', { name: 'Voir' }).click();

  // Review the hourly teacher's line: its sessions open under it.
  const line = page.getByRole('row').filter({ hasText: 'Serge Hounkpatin' });
  await line.click();
  await expect(page.getByRole('tab', { name: 'Séances' })).toBeVisible();
  await page.getByRole('button', { name: 'Valider', exact: true }).click();
  await page.getByRole('button', { name: 'Confirmer la validation' }).click();
  await expect(page.getByText('Validé', { exact: true }).first()).toBeVisible();
  await expect(line.getByText('Facture non soumise')).toBeVisible();

  // The teacher sends his invoice (through the API: the file chooser is the system's).
  const teacher = await token(request, DEMO_ACCOUNTS.teacher.email);
  const statementId = page.url().split('/').pop()!;
  const statement = await (await request.get(`/api/payroll-statements/${statementId}`, { headers: { Authorization: director } })).json();
  const lineId = statement.lines.find((l: { teacher: { fullname: string } }) => l.teacher.fullname === 'Serge Hounkpatin').id;
  const pdf = Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');
  const upload = await request.post(`/api/payroll-statement-lines/${lineId}/invoice`, {
    headers: { Authorization: teacher },
    multipart: { invoice: { name: 'facture.pdf', mimeType: 'application/pdf', buffer: pdf } },
  });
  expect(upload.ok(), await upload.text()).toBe(true);

  await page.reload();
  await line.getByRole('button', { name: 'Voir la facture' }).click();
  await page.getByRole('button', { name: 'Accepter' }).click();
  await line.getByRole('button', { name: 'Payer' }).click();
  await page.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(line.getByText('Payé', { exact: true })).toBeVisible();

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/salaires');
  const card = page.locator('div').filter({ hasText: new RegExp(`^${month} \\d{4}`) }).first();
  await expect(page.getByText(new RegExp(`${month} \\d{4}`)).first()).toBeVisible();
  await expect(card.getByText('Payé').first()).toBeVisible();
});
