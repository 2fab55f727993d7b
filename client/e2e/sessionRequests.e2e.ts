import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';

const reason = `Formation académique ${Date.now().toString().slice(-5)}`;

/** A calendar date `days` after the school's today (Porto-Novo), as the date field takes it. */
function dayFromToday(days: number): string {
  const today = new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Porto-Novo' }).format(new Date());
  const d = new Date(`${today}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + days);
  return d.toISOString().slice(0, 10);
}

test('a teacher asks for a cancellation, the direction confirms it, and the slot can no longer be started', async ({ browser }) => {
  test.setTimeout(180_000);

  // The teacher asks for one of his lessons three weeks ahead, past every request of the demo data.
  const teacher = await (await browser.newContext()).newPage();
  await loginAs(teacher, DEMO_ACCOUNTS.teacher.email);
  await teacher.goto('/enseignant/annuler-seance');
  await expect(teacher.getByTestId('topbar-title')).toHaveText('Annulations de séances');
  // His requests of the demo data are listed once his week has loaded.
  await expect(teacher.getByTestId('request-card').first()).toBeVisible();
  await teacher.getByRole('button', { name: 'Demander une annulation' }).click();
  const form = teacher.getByRole('dialog');
  let offset = 21;
  for (; offset < 28; offset++) {
    await form.getByLabel('Date').fill(dayFromToday(offset));
    if (await form.getByRole('combobox', { name: 'Séance à annuler' }).isVisible()) break;
    await expect(form.getByText('Aucune séance planifiée ce jour-là.')).toBeVisible();
  }
  await form.getByRole('combobox', { name: 'Séance à annuler' }).click();
  const option = teacher.getByRole('option').first();
  const slot = (await option.textContent()) ?? '';
  await option.click();
  await form.getByLabel('Motif').fill(reason);
  await form.getByRole('button', { name: 'Envoyer' }).click();
  await expect(toastWith(teacher, 'Demande envoyée')).toBeVisible();
  const card = teacher.getByTestId('request-card').filter({ hasText: reason });
  await expect(card).toContainText('En attente');

  // The direction confirms it.
  const director = await (await browser.newContext()).newPage();
  await loginAs(director, DEMO_ACCOUNTS.director.email);
  await director.goto('/annulations-seances');
  const row = director.getByRole('row').filter({ hasText: reason });
  await expect(row).toContainText('En attente');
  await row.getByRole('button', { name: 'Confirmer' }).click();
  const dialog = director.getByRole('dialog');
  await expect(dialog).toContainText('La séance sera annulée et les parents des élèves seront notifiés (in-app + email).');
  await dialog.getByRole('button', { name: "Confirmer l'annulation" }).click();
  await expect(toastWith(director, 'Annulation confirmee. Les parents seront notifies.')).toBeVisible();
  await expect(row).toContainText('Confirmee');

  // In the monitoring of that day, the teacher's slot shows as cancelled instead of offering a start.
  await director.goto('/suivi-seances');
  await choose(director, 'École', 'Complexe Scolaire Les Lauriers');
  await director.getByRole('combobox', { name: 'Enseignant' }).click();
  await director.getByPlaceholder('Tapez pour rechercher...').fill('Hounkpatin');
  await director.getByRole('option', { name: /Serge Hounkpatin/ }).click();
  for (let i = 0; i < offset; i++) await director.getByRole('button', { name: 'Période suivante' }).click();
  // "Physique · 3e A (08:00 - 10:00)" in the form, "08:00–10:00 · Physique · 3e A" in the monitoring.
  const [, course, start, end] = /^(.*) · .* \((\d{2}:\d{2}) - (\d{2}:\d{2})\)$/.exec(slot.trim()) ?? [];
  const line = director.getByTestId('day-slot').filter({ hasText: `${start}–${end} · ${course}` });
  await expect(line).toContainText('Annulé');
  await expect(line.getByRole('button', { name: 'Démarrer' })).toHaveCount(0);
  await expect(director.getByRole('row').filter({ hasText: 'Annulé' })).toHaveCount(1);
});
