import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, forgetSession, loginAs, test } from './fixtures';

// The director generates the month's pay statement, reviews the teacher's line and its invoice, validates
// the statement and pays the line; the teacher then sees the line paid in his own pay. The invoice the
// teacher has made through the e-invoicing platform and the statement's PDF are read with pdftotext.
test.describe.configure({ mode: 'serial' });

const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];

/** The text of a PDF file, read with pdftotext. */
function pdfText(path: string): string {
  return execFileSync('pdftotext', [path, '-']).toString();
}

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

  // The teacher has his standardised invoice made by the e-invoicing platform (through the API: his
  // screens are another workspace).
  const teacher = await token(request, DEMO_ACCOUNTS.teacher.email);
  const statementId = page.url().split('/').pop()!;
  const statement = await (await request.get(`/api/payroll-statements/${statementId}`, { headers: { Authorization: director } })).json();
  const lineId = statement.lines.find((l: { teacher: { fullname: string } }) => l.teacher.fullname === 'Serge Hounkpatin').id;
  const settings = await request.patch('/api/teacher/sygmef-settings', {
    headers: { Authorization: teacher, 'Content-Type': 'application/json' },
    data: { sygmefEnabled: true, sygmefToken: 'jeton-demo', billingAddress: 'Rue 12', billingVille: 'Cotonou' },
  });
  expect(settings.ok(), await settings.text()).toBe(true);
  const generated = await request.post(`/api/payroll-statement-lines/${lineId}/invoice/generate`, {
    headers: { Authorization: teacher, 'Content-Type': 'application/json' },
    data: { taxGroup: 'E', paymentType: 'VIREMENT' },
  });
  expect(generated.ok(), await generated.text()).toBe(true);

  const dir = mkdtempSync(join(tmpdir(), 'payroll-pdf-'));
  await page.reload();
  await line.getByRole('button', { name: 'Voir la facture' }).click();
  // The invoice as the director downloads it: the teacher, the school, the month and the means of payment.
  const download = page.waitForEvent('download');
  await page.getByRole('link', { name: 'Télécharger la facture' }).click();
  const invoicePath = join(dir, 'facture.pdf');
  await (await download).saveAs(invoicePath);
  const invoice = pdfText(invoicePath);
  for (const shown of ['Facture normalisée', 'Serge Hounkpatin', '3201812345678', 'Rue 12, Cotonou', 'Complexe Scolaire Les Lauriers', `Enseignement — ${month} ${today.slice(0, 4)}`, 'VIREMENT'])
    expect(invoice).toContain(shown);
  expect(invoice).toMatch(/Code de la facture : LOCAL-[0-9a-f]{12}/);
  await page.getByRole('button', { name: 'Accepter' }).click();
  await line.getByRole('button', { name: 'Payer' }).click();
  await page.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(line.getByText('Payé', { exact: true })).toBeVisible();

  // The statement's PDF: its month, school and validation, and the paid teacher's row.
  const document = await request.get(`/api/payroll-statements/${statementId}/pdf`, { headers: { Authorization: director } });
  expect(document.ok(), await document.text()).toBe(true);
  expect(document.headers()['content-type']).toContain('application/pdf');
  const statementPath = join(dir, 'etat.pdf');
  writeFileSync(statementPath, await document.body());
  const text = pdfText(statementPath);
  for (const shown of [`État de salaire — ${month} ${today.slice(0, 4)}`, 'Complexe Scolaire Les Lauriers', 'Validé par', 'Serge Hounkpatin', 'Vacataire', 'Net total'])
    expect(text).toContain(shown);
  rmSync(dir, { recursive: true, force: true });

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/salaires');
  const card = page.locator('div').filter({ hasText: new RegExp(`^${month} \\d{4}`) }).first();
  await expect(page.getByText(new RegExp(`${month} \\d{4}`)).first()).toBeVisible();
  await expect(card.getByText('Payé').first()).toBeVisible();
});
