// Real window: the demo teacher runs today's lesson under way in the norbela binary (roll call, departure
// time typed through the time mask, notes) and closes it, against a real demo server. The demo data gives
// the teacher a lesson under way at any hour of a school day (Monday to Saturday, school time).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { newSession, startDriver, waitFor } from './webdriver.mjs';
import { DEMO_PASSWORD, saveScreenshot, startDemoServer } from './demo_server.mjs';
import { PAGE_HELPERS } from './desk.mjs';

const schoolClock = () => {
  const parts = new Intl.DateTimeFormat('en-GB', { timeZone: 'Africa/Porto-Novo', weekday: 'short', minute: '2-digit' }).formatToParts(new Date());
  return { weekday: parts.find((p) => p.type === 'weekday').value, minute: Number(parts.find((p) => p.type === 'minute').value) };
};
if (schoolClock().weekday === 'Sun') {
  console.log('ignoré : pas de cours le dimanche dans les données de démonstration');
  process.exit(77);
}

const profile = mkdtempSync(join(tmpdir(), 'norbela-window-profile-'));
let server;
let driver;
let session;

const page = (body, ...args) => session.run(PAGE_HELPERS + body, ...args);
const until = (body, what, timeout = 60000) => waitFor(() => page(body), { timeout, what, interval: 150 });

before(async () => {
  // The lesson under way ends with the hour: the demo data is made early enough in an hour to be used.
  await waitFor(() => schoolClock().minute < 57, { timeout: 200000, interval: 1000, what: 'the start of an hour' });
  server = await startDemoServer();
  driver = await startDriver({ NORBELA_PROFILE_DIR: profile, NORBELA_AUTOMATION_SERVER_URL: server.url });
  session = await newSession(driver);
  await session.waitReady();
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  await server?.stop();
  rmSync(profile, { recursive: true, force: true });
});

test('the teacher calls the roll, writes the lesson and closes it', { timeout: 240000 }, async () => {
  await until(`return !!document.querySelector('input[type=password]');`, 'the sign-in screen');
  await page(`
    type(document.querySelector('#identifier'), 'enseignant@lauriers.test');
    type(document.querySelector('#password'), ${JSON.stringify(DEMO_PASSWORD)});
    byText('button', 'Se connecter').click();
    return true;`);
  await until(`return location.pathname === '/enseignant/dashboard';`, 'the teacher dashboard');
  await until(`const l = byText('main a', 'Emploi du temps'); if (!l) return false; l.click(); return true;`, 'the timetable link');
  await until(`const l = byText('main a', 'Gérer'); if (!l) return false; l.click(); return true;`, 'the lesson under way');
  await until(`return document.body.textContent.includes('Appel des élèves') && document.querySelectorAll('main li[aria-label]').length > 0;`, 'the roll call');

  // Everyone present.
  await page(`
    for (const line of document.querySelectorAll('main li[aria-label]')) {
      [...line.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Présent').click();
    }
    return true;`);
  await until(`return !document.querySelector('[data-testid=roll-call-summary]').textContent.includes('non marqué');`, 'everyone marked');
  // The arrival, unless a scan set it, and the departure, typed key by key through the time mask.
  if (await page(`const a = document.querySelector('#session-arrival'); if (a.disabled || a.readOnly) return false; type(a, ''); return true;`)) {
    await session.type(await session.find('#session-arrival'), '0000');
    await until(`return document.querySelector('#session-arrival').value === '00:00';`, 'the arrival time');
  }
  const departure = await session.find('#session-departure');
  await session.type(departure, '2359');
  await until(`return document.querySelector('#session-departure').value === '23:59';`, 'the departure time');
  // The notes.
  await page(`type(document.querySelector('#session-notes'), 'Les états de la matière.'); return true;`);
  await until(`const b = byText('button', 'Terminer le cours'); return !!b && !b.disabled;`, 'the close button');
  const picture = await saveScreenshot(session, 'norbela-teacher-session.png');

  await page(`window.confirm = () => true; byText('button', 'Terminer le cours').click(); return true;`);
  await until(`return document.body.textContent.includes('Séance terminée avec succès');`, 'the closing message');
  await until(`return location.pathname === '/enseignant/emploi-du-temps';`, 'back to the timetable');
  assert.ok(picture, 'a picture of the session view');
  console.log(`picture: ${picture}`);
});
