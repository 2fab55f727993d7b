// Real window: the cashier records a fee payment in the norbela binary and its receipt opens in a new
// window. A real server is started on a free loopback port, on a fresh seeded database, and the host
// is pointed at it (NORBELA_AUTOMATION_SERVER_URL, honoured under automation only), so that a server
// already running on the built address (a developer's) is never touched. The direction's setup
// (class, fees, payment tracking, one student) goes through the API, the cashier's work through the
// interface.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { newSession, startDriver, waitFor } from './webdriver.mjs';
import { DEMO_PASSWORD, saveScreenshot, startDemoServer } from './demo_server.mjs';
import { callApi, PAGE_HELPERS, prepareStudent as prepareDeskStudent } from './desk.mjs';

const PASSWORD = DEMO_PASSWORD;
const tag = Date.now().toString(36).slice(-5).toUpperCase();
const lastname = `FENETRE${tag}`;

const folders = [];
const fresh = (prefix) => {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  folders.push(dir);
  return dir;
};

let server;
let SERVER_URL;
let driver;
let session;

const api = (...args) => callApi(SERVER_URL, ...args);
const prepareStudent = () =>
  prepareDeskStudent(api, PASSWORD, { level: '5e', section: tag, registrationFee: 15000, tuitionFee: 85000, student: { firstname: 'Noémie', lastname, birthIn: 'Parakou', birthAt: '2013-09-21' } });

const HELPERS = PAGE_HELPERS;
const page = (body, ...args) => session.run(HELPERS + body, ...args);
const until = (body, what, timeout = 60000) => waitFor(() => page(body), { timeout, what, interval: 150 });

const screenshot = (name) => saveScreenshot(session, name);

before(async () => {
  server = await startDemoServer();
  SERVER_URL = server.url;
  await prepareStudent();
  driver = await startDriver({ NORBELA_PROFILE_DIR: fresh('norbela-window-profile-'), NORBELA_AUTOMATION_SERVER_URL: SERVER_URL });
  session = await newSession(driver);
  await session.waitReady();
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  await server?.stop();
  folders.forEach((dir) => rmSync(dir, { recursive: true, force: true }));
});

test('the cashier records a payment and its receipt opens in a new window', { timeout: 180000 }, async () => {
  assert.equal(await page(`return window.__NORBELA_API_BASE__;`), SERVER_URL);
  // Sign in as the cashier through the sign-in screen.
  await until(`return !!document.querySelector('input[type=password]');`, 'the sign-in screen');
  await page(`
    type(document.querySelector('#identifier'), 'caissier@lauriers.test');
    type(document.querySelector('#password'), ${JSON.stringify(PASSWORD)});
    byText('button', 'Se connecter').click();
    return true;`);
  await until(`return location.pathname === '/caisse/scolarites' && document.body.textContent.includes('Ma caisse');`, 'the cashier desk');

  // Find the student and record 20 000 FCFA in cash.
  await until(`const b = byText('button', 'Enregistrer une scolarité'); if (!b || b.disabled) return false; b.click(); return true;`, 'the desk button');
  await until(`const s = document.querySelector('input[placeholder="Matricule, N° EducMaster ou nom..."]'); if (!s) return false; type(s, ${JSON.stringify(lastname)}); return true;`, 'the student search');
  await until(`const r = byText('[role=dialog] button', ${JSON.stringify(lastname)}); if (!r) return false; r.click(); return true;`, 'the search result');
  await until(`const t = document.querySelector('#payment-method'); return !!t && !t.disabled && document.body.textContent.includes('Resume des paiements');`, 'the payment form');
  await page(`type(document.querySelector('#payment-amount'), '20000'); key(document.querySelector('#payment-method'), 'Enter'); return true;`);
  await until(`const o = byText('[role=option]', 'Espèces'); if (!o) return false; key(o, 'Enter'); return true;`, 'the cash method');
  await until(`return document.querySelector('#payment-method').textContent.includes('Espèces');`, 'the chosen method');
  await page(`byText('button', 'Enregistrer le paiement').click(); return true;`);
  await until(`return document.body.textContent.includes('Paiement de 20\u202F000 FCFA cree avec succes.');`, 'the success toast');
  await until(`return [...document.querySelectorAll('tr')].some((r) => r.textContent.includes(${JSON.stringify(lastname)}) && r.textContent.includes('20\u202F000 FCFA'));`, 'the new row');
  const desk = await screenshot('norbela-cashier-desk.png');

  // Open the receipt: a PDF fetched with the session, shown in a new window.
  const main = (await session.windowHandles())[0];
  await page(`const row = [...document.querySelectorAll('tr')].find((r) => r.textContent.includes(${JSON.stringify(lastname)})); [...row.querySelectorAll('button')].find((b) => b.textContent.includes('Reçu')).click(); return true;`);
  const handles = await waitFor(async () => {
    const all = await session.windowHandles();
    return all.length > 1 ? all : null;
  }, { timeout: 60000, what: 'the receipt window' });
  await session.switchTo(handles.find((h) => h !== main));
  await waitFor(async () => (await session.url()).startsWith('blob:app://localhost/'), { what: 'the receipt address' });
  // The receipt's window cannot reach the desk and was not told where it came from.
  assert.deepEqual(await page(`return [window.opener === null, document.referrer];`), [true, '']);
  // The window's viewer lays the document out after the address is set, in a frame of its own: the receipt
  // is shown once every page is drawn with the text of this payment's receipt.
  await session.switchToFrame(0);
  await until(`
    const pages = [...document.querySelectorAll('.page')];
    const text = [...document.querySelectorAll('.textLayer')].map((layer) => layer.textContent).join(' ');
    return pages.length > 0 && pages.every((p) => p.getAttribute('data-loaded') === 'true')
      && text.includes('Reçu de paiement de scolarité') && text.includes(${JSON.stringify(lastname)}) && /Montant\\s*20\\s000 FCFA/.test(text);`, 'the receipt shown', 30000);
  await session.switchToFrame(null);
  const receipt = await screenshot('norbela-cashier-receipt.png');
  await session.switchTo(main);
  console.log(`pictures: ${desk ?? '(none)'} ${receipt ?? '(none)'}`);
});
