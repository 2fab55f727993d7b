import type { APIRequestContext, Page } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, forgetSession, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';

// A teacher's exercise and punishment, each from creation to its follow-up; and a programme item ticked in a
// class session that shows as done on the direction's programmes.
const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };
const stamp = Date.now().toString(36).slice(-5);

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

type Slot = { id: string; dayOfWeek: number; classroom: { id: string; fullName: string }; course: { id: string; name: string }; group: unknown; joint: unknown };

/** The demo teacher's whole-class slots. */
async function teacherSlots(request: APIRequestContext, teacher: Record<string, string>): Promise<Slot[]> {
  const dashboard = await call(request, teacher, 'GET', '/api/dashboard/teacher?schoolId=1');
  return (dashboard.timetable as Slot[]).filter((s) => !s.group && !s.joint && s.dayOfWeek <= 6);
}

async function chooseClassAndCourse(page: Page, slot: Slot) {
  await choose(page, 'Classe', slot.classroom.fullName);
  await choose(page, 'Cours', slot.course.name);
}

test('a teacher gives an exercise, records who did it, and sees the completion rate', async ({ page }) => {
  const slot = (await teacherSlots(page.request, await signIn(page.request, DEMO_ACCOUNTS.teacher.email)))[0];
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/exercices');
  await chooseClassAndCourse(page, slot);
  const title = `Exercice ${stamp}`;
  await page.getByRole('button', { name: 'Nouvel exercice' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Créer' }).click();
  await expect(dialog.getByText('Le titre est requis')).toBeVisible();
  await dialog.getByLabel('Titre *').fill(`  ${title}  `);
  await dialog.getByLabel('Description (optionnel)').fill('Numéros 1 à 3.');
  await dialog.getByRole('button', { name: 'Créer' }).click();
  await expect(toastWith(page, 'Exercice créé')).toBeVisible();
  const card = page.getByTestId('exercise-card').filter({ hasText: title });
  await expect(card).toContainText('0%');

  await card.getByRole('link', { name: 'Suivi' }).click();
  await expect(page).toHaveURL(/\/suivi$/);
  await expect(page.getByRole('main').getByText(title)).toBeVisible();
  const lines = page.getByTestId('completion-line');
  await expect(lines.first()).toBeVisible();
  const total = await lines.count();
  expect(total).toBeGreaterThan(0);
  await lines.first().getByRole('checkbox').click();
  await expect(page.getByText(`1/${total} fait`, { exact: true })).toBeVisible();
  await expect(page.getByText('1 modification', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(toastWith(page, 'Suivi enregistré')).toBeVisible();
  await expect(page).toHaveURL(/\/enseignant\/exercices$/);
  // Back on the list (its choices start again), the card counts the student.
  await chooseClassAndCourse(page, slot);
  await expect(page.getByTestId('exercise-card').filter({ hasText: title })).toContainText(`1/${total}`);
});

test('a teacher records a detention, marks it done, puts it back, and deletes it', async ({ page }) => {
  const slot = (await teacherSlots(page.request, await signIn(page.request, DEMO_ACCOUNTS.teacher.email)))[0];
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/punitions');
  await choose(page, 'Classe', slot.classroom.fullName);
  await page.getByRole('button', { name: 'Nouvelle punition' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(dialog.getByText('Veuillez sélectionner un élève')).toBeVisible();
  await dialog.getByRole('combobox', { name: 'Élève *' }).click();
  const student = (await page.getByRole('option').first().textContent())!.trim();
  await page.getByRole('option').first().click();
  await choose(dialog, 'Type *', 'Retenue');
  await dialog.getByLabel('Points à retenir (optionnel)').fill('5.9');
  const reason = `Bavardage ${stamp}`;
  await dialog.getByLabel('Motif *').fill(reason);
  await dialog.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(toastWith(page, 'Punition enregistrée')).toBeVisible();

  const card = page.getByTestId('punishment-card').filter({ hasText: reason });
  await expect(card).toContainText(student);
  await expect(card).toContainText('-5 pts');
  await expect(card).toContainText('En attente');
  await card.getByRole('button', { name: 'Effectuée' }).click();
  await expect(toastWith(page, 'Marquée comme effectuée')).toBeVisible();
  await expect(card).toContainText('Effectuée');
  await card.getByRole('button', { name: 'En cours' }).click();
  await expect(toastWith(page, 'Remise en attente')).toBeVisible();
  await expect(card.getByRole('button', { name: 'Effectuée' })).toBeVisible();

  page.once('dialog', (d) => void d.accept());
  await card.getByRole('button', { name: /^Supprimer la punition/ }).click();
  await expect(toastWith(page, 'Punition supprimée')).toBeVisible();
  await expect(card).toHaveCount(0);
});

test('an item ticked in a class session is done once the next one is ticked, on the direction programmes too', async ({ page }) => {
  const request = page.request;
  const teacher = await signIn(request, DEMO_ACCOUNTS.teacher.email);
  const director = await signIn(request, DEMO_ACCOUNTS.director.email);
  // A course of the teacher's without a programme yet; the direction writes one.
  let slot: Slot | undefined;
  for (const s of await teacherSlots(request, teacher)) {
    const answer = await call(request, teacher, 'GET', `/api/classrooms/${s.classroom.id}/courses/${s.course.id}/program`);
    if (!answer.program) {
      slot = s;
      break;
    }
  }
  expect(slot, 'a course without programme').toBeTruthy();
  const program = await call(request, director, 'POST', `/api/schools/1/classrooms/${slot!.classroom.id}/courses/${slot!.course.id}/program`, { description: null });
  const chapterTitle = `Chapitre ${stamp}`;
  const withChapter = await call(request, director, 'POST', `/api/subject-programs/${program.id}/items`, { title: chapterTitle, parentId: null });
  const chapterId = withChapter.items.at(-1).id;
  for (const title of ['Notion A', 'Notion B']) await call(request, director, 'POST', `/api/subject-programs/${program.id}/items`, { title, parentId: chapterId });

  // A session of that slot six weeks ago (before the demo's sessions), still open.
  const day = new Date(Date.now() - 42 * 86400_000);
  day.setUTCDate(day.getUTCDate() + ((slot!.dayOfWeek - (((day.getUTCDay() + 6) % 7) + 1) + 7) % 7) - 7);
  const date = day.toISOString().slice(0, 10);
  const session = await call(request, teacher, 'POST', '/api/sessions/start', { timetableId: slot!.id, sessionDate: date });

  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  const query = new URLSearchParams({ sessionId: session.id, timetableId: slot!.id, classroomId: slot!.classroom.id, courseId: slot!.course.id, date });
  await page.goto(`/enseignant/seance?${query}`);
  await page.getByRole('button', { name: new RegExp(chapterTitle) }).click();
  const first = page.getByRole('button', { name: /Notion A/ });
  const second = page.getByRole('button', { name: /Notion B/ });
  await first.click();
  await expect(first).toHaveAttribute('aria-pressed', 'true');
  await second.click();
  await expect(second).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByRole('button', { name: new RegExp(chapterTitle) })).toContainText('1 à traiter');

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/programmes');
  await choose(page, 'Classe', slot!.classroom.fullName);
  const subject = page.getByTestId('subject-card').filter({ hasText: slot!.course.name });
  await expect(subject).toContainText('1/2 élément(s) traité(s)');
  await expect(subject).toContainText('50%');
  await subject.getByRole('button', { name: 'Modifier' }).click();
  const editor = page.getByRole('dialog');
  await expect(editor.getByTestId('program-item').filter({ hasText: 'Notion A' })).toContainText('Traité');
  await expect(editor.getByTestId('program-item').filter({ hasText: 'Notion B' })).toContainText('En cours');
});
