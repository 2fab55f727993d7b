import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, forgetSession, loginAs, test } from './fixtures';

// The director generates the summer-course pay statement from the demo period's sessions, validates it
// and pays the hourly teacher's line once his invoice is accepted; the teacher then sees the line paid
// among his summer pay.
test.describe.configure({ mode: 'serial' });

async function token(request: APIRequestContext, username: string) {
  const answer = await request.post('/api/login', { data: { username, password: DEMO_PASSWORD }, headers: { 'Content-Type': 'application/json' } });
  expect(answer.ok(), await answer.text()).toBe(true);
  return `Bearer ${(await answer.json()).token}`;
}

test('the summer statement is generated, validated and a line is paid', async ({ page, request }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/comptabilite/salaires-vacances');
  await expect(page.getByText('Aucun état de salaire de cours de vacances.')).toBeVisible();
  await page.getByRole('button', { name: "Générer l'état" }).click();
  await expect(page.getByText(/^Salaires vacances — Vacances du \d{2}\/\d{2}\/\d{4} au \d{2}\/\d{2}\/\d{4}$/)).toBeVisible();
  await expect(page.getByText('Brouillon', { exact: true })).toBeVisible();

  // The hourly teacher's sessions open under his line.
  const line = page.getByRole('row').filter({ hasText: 'Serge Hounkpatin' });
  await line.click();
  await expect(page.getByRole('tab', { name: 'Séances' })).toBeVisible();
  await page.getByRole('button', { name: 'Valider', exact: true }).click();
  await expect(page.getByRole('dialog', { name: "Valider l'état de salaire vacances" })).toBeVisible();
  await page.getByRole('button', { name: 'Confirmer la validation' }).click();
  await expect(page.getByText('Validé', { exact: true }).first()).toBeVisible();
  await expect(line.getByText('Facture non soumise')).toBeVisible();

  // The teacher sends his invoice (through the API: his screens are another workspace).
  const director = await token(request, DEMO_ACCOUNTS.director.email);
  const teacher = await token(request, DEMO_ACCOUNTS.teacher.email);
  const list = await (await request.get('/api/teacher/summer-course-payrolls', { headers: { Authorization: teacher } })).json();
  expect(list.items).toHaveLength(1);
  const lineId = list.items[0].id;
  const upload = await request.post(`/api/summer-course-payroll-lines/${lineId}/invoice`, {
    headers: { Authorization: teacher },
    multipart: { invoice: { name: 'facture.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n') } },
  });
  expect(upload.ok(), await upload.text()).toBe(true);

  await page.reload();
  await line.getByRole('button', { name: 'Voir la facture' }).click();
  await expect(page.getByRole('link', { name: 'Ouvrir dans un nouvel onglet' })).toBeVisible();
  await page.getByRole('button', { name: 'Accepter' }).click();
  await line.getByRole('button', { name: 'Payer' }).click();
  await page.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(line.getByText('Payé', { exact: true })).toBeVisible();
  const summary = await (await request.get(`/api/summer-course-payroll-lines/${lineId}/details`, { headers: { Authorization: director } })).json();
  expect(summary.paidAmount).toBe(summary.netAmount);

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/salaires');
  await expect(page.getByRole('heading', { name: 'Salaires vacances' })).toBeVisible();
  await expect(page.getByText(/^Vacances du /)).toBeVisible();
  await expect(page.getByText('Payé', { exact: true }).first()).toBeVisible();
});
