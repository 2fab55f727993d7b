import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, forgetSession, loginAs, test } from './fixtures';
import { call, schoolNow, signIn } from './summerHelpers';

// The director generates the summer-course pay statement from the period's lessons held, validates it
// and pays the hourly teacher's line once his invoice is accepted; the teacher then sees the line paid
// among his summer pay.
test.describe.configure({ mode: 'serial' });

async function token(request: APIRequestContext, username: string) {
  const answer = await request.post('/api/login', { data: { username, password: DEMO_PASSWORD }, headers: { 'Content-Type': 'application/json' } });
  expect(answer.ok(), await answer.text()).toBe(true);
  return `Bearer ${(await answer.json()).token}`;
}

// The demo period is next summer: the direction opens it a week ago and the demo teacher syncs a lesson
// held on a summer slot of his (as his device would after teaching offline).
async function heldSummerLesson(request: APIRequestContext) {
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
  const day = schoolNow(-1).weekday === 7 ? schoolNow(-2) : schoolNow(-1);
  const classes = await call(request, director, 'GET', `/api/summer-course-periods/${period.id}/classrooms`);
  const cm2 = classes.items.find((c: { classroom: { fullName: string } }) => c.classroom.fullName === 'CM2');
  const courses = await call(request, director, 'GET', '/api/courses?search=SVT');
  const svt = courses.items.find((c: { name: string }) => c.name === 'SVT');
  const mine = await call(request, teacher, 'GET', '/api/teacher/summer-courses?schoolId=1');
  await call(
    request,
    director,
    'POST',
    `/api/summer-course-periods/${period.id}/timetables`,
    { classroomId: cm2.classroom.id, courseId: svt.id, membershipId: mine.membership.id, dayOfWeek: day.weekday, startTime: '07:00', endTime: '09:00', hourlyRate: 2000 },
    [409], // already there from an earlier run on this database
  );
  const slots = await call(request, teacher, 'GET', '/api/teacher/summer-courses?schoolId=1');
  const slot = slots.timetable.find((t: { dayOfWeek: number; startTime: string }) => t.dayOfWeek === day.weekday && t.startTime.startsWith('07:00'));
  const synced = await call(request, teacher, 'POST', '/api/sessions/sync', {
    sessions: [{
      clientId: `paie-vacances-${day.date}`,
      timetableId: slot.id,
      sessionDate: day.date,
      summerCourse: true,
      status: 'completed',
      lessonContent: 'Révisions.',
      teacherArrivalTime: `${day.date}T07:00:00`,
      teacherDepartureTime: `${day.date}T09:00:00`,
      attendances: [],
    }],
  });
  expect(synced.items[0].status).toBe('completed');
}

test('the summer statement is generated, validated and a line is paid', async ({ page, request }) => {
  await heldSummerLesson(request);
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
  // Paid in full; with a single line the statement itself is then paid (and shows no payment column).
  await expect
    .poll(async () => {
      const d = await (await request.get(`/api/summer-course-payroll-lines/${lineId}/details`, { headers: { Authorization: director } })).json();
      return d.paidAmount > 0 && d.paidAmount === d.netAmount;
    })
    .toBe(true);

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.teacher.email);
  await page.goto('/enseignant/salaires');
  await expect(page.getByRole('heading', { name: 'Salaires vacances' })).toBeVisible();
  await expect(page.getByText(/^Vacances du /)).toBeVisible();
  await expect(page.getByText('Payé', { exact: true }).first()).toBeVisible();
});
