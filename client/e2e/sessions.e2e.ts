import type { Page } from '@playwright/test';
import { DEMO_ACCOUNTS, expect, loginAs, readQueue, test } from './fixtures';

// The demo teacher has, on every school day, a lesson under way and one to come (the demo seed adds them
// relative to the school's clock); on Sundays, and late at night when no lesson can still come, there is
// nothing to start.
function schoolClock() {
  const parts = new Intl.DateTimeFormat('en-GB', { timeZone: 'Africa/Porto-Novo', weekday: 'short', hour: '2-digit', hourCycle: 'h23' }).formatToParts(new Date());
  return { weekday: parts.find((p) => p.type === 'weekday')!.value, hour: Number(parts.find((p) => p.type === 'hour')!.value) };
}
const clock = schoolClock();
test.skip(clock.weekday === 'Sun' || clock.hour >= 22, 'the demo teacher has no lesson to start now');

type QueuedSession = { endpoint: string; body: { sessions: Array<{ status: string; attendances: Array<{ studentId: string; status: string }> }> } };

async function openWeek(page: Page) {
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await expect(page).toHaveURL(/\/enseignant\/dashboard$/);
  await expect(page.getByText(/^Emploi du temps - /)).toBeVisible();
  await page.getByRole('main').getByRole('link', { name: 'Emploi du temps' }).click();
  await expect(page).toHaveURL(/\/enseignant\/emploi-du-temps$/);
}

async function markEveryone(page: Page, status: 'Présent' | 'Absent') {
  const lines = page.getByRole('main').getByRole('listitem');
  await expect(lines.first()).toBeVisible();
  const count = await lines.count();
  for (let i = 0; i < count; i++) await lines.nth(i).getByRole('button', { name: status, exact: true }).click();
  await expect(page.getByTestId('roll-call-summary')).not.toContainText('non marqué');
}

test('the teacher runs the lesson under way and closes it; opened again it is read-only', async ({ page }) => {
  await openWeek(page);
  await page.getByRole('link', { name: 'Gérer' }).click();
  await expect(page.getByText('Appel des élèves')).toBeVisible();
  await expect(page.getByText('En cours', { exact: true })).toBeVisible();
  const close = page.getByRole('button', { name: 'Terminer le cours' });
  await expect(close).toBeDisabled();

  await markEveryone(page, 'Présent');
  const arrival = page.getByLabel(/^Heure d'arrivée/);
  if (await arrival.isEditable()) {
    await arrival.fill('');
    await arrival.pressSequentially('0000');
    await expect(arrival).toHaveValue('00:00');
  }
  await page.getByLabel('Heure de départ').pressSequentially('2359');
  await page.getByLabel('Notions abordées').fill('Les états de la matière.');
  await expect(close).toBeEnabled();
  page.once('dialog', (d) => void d.accept());
  await close.click();
  await expect(page.getByText('Séance terminée avec succès')).toBeVisible();
  await expect(page).toHaveURL(/\/enseignant\/emploi-du-temps$/);

  await page.getByRole('link', { name: 'Gérer' }).click();
  await expect(page.getByText('Terminé', { exact: true })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Terminer le cours' })).toHaveCount(0);
  await expect(page.getByLabel('Notions abordées')).toHaveValue('Les états de la matière.');
  await expect(page.getByLabel('Notions abordées')).toBeDisabled();
});

test('offline, the coming lesson starts from the saved roster, stays one queued record, and reaches the server once back', async ({ context, page }) => {
  await openWeek(page);
  // Load the session view's code while online (a browser cannot fetch it offline), then come back.
  await page.getByRole('link', { name: 'Gérer' }).click();
  await expect(page.getByText('Appel des élèves')).toBeVisible();
  await page.getByRole('link', { name: "Retour à l'emploi du temps" }).click();
  await expect(page.getByRole('link', { name: 'Démarrer' }).first()).toBeVisible();

  await context.setOffline(true);
  await page.getByRole('link', { name: 'Démarrer' }).first().click();
  await expect(page.getByText('Seance creee hors-ligne')).toBeVisible();
  await expect(page.getByText('Hors-ligne', { exact: true })).toBeVisible();
  await markEveryone(page, 'Absent');

  const queued = (await readQueue(page)) as unknown as QueuedSession[];
  expect(queued).toHaveLength(1);
  expect(queued[0].endpoint).toBe('/api/sessions/sync');
  const students = queued[0].body.sessions[0].attendances.map((a) => a.studentId);
  expect(students.length).toBeGreaterThan(0);
  await expect.poll(async () => ((await readQueue(page)) as unknown as QueuedSession[])[0]?.body.sessions[0].attendances.length).toBe(
    await page.getByRole('main').getByRole('listitem').count(),
  );
  expect(await readQueue(page)).toHaveLength(1);

  await context.setOffline(false);
  await expect.poll(async () => (await readQueue(page)).length).toBe(0);

  // Back online, the same lesson opens the session the queue sent, with its roll call.
  await page.getByRole('link', { name: "Retour à l'emploi du temps" }).click();
  await page.getByRole('link', { name: 'Démarrer' }).first().click();
  await expect(page.getByText('Appel des élèves')).toBeVisible();
  await expect(page.getByText('Hors-ligne', { exact: true })).toHaveCount(0);
  await expect(page.getByTestId('roll-call-summary')).not.toContainText('non marqué');
  await expect(page.getByTestId('roll-call-summary')).toContainText(/^0 P · \d+ A · 0 R/);
});
