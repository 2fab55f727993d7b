// Real window: the cash desk when the server goes away while the computer keeps its network (the
// school's internet link or the server is down, so the system's online flag never changes). A payment
// is queued, the window is closed and opened again without the server: the desk shows its saved
// figures and the queue is still there (in the local database, not only in localStorage). When the
// server comes back, nobody touches anything: the queue is replayed and the desk fetched again.
// The server runs on a free loopback port; the host is pointed at it with NORBELA_AUTOMATION_SERVER_URL.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { newSession, startDriver, waitFor } from './webdriver.mjs';
import { callApi, PAGE_HELPERS, prepareStudent as prepareDeskStudent } from './desk.mjs';

const SERVER_BINARY = process.env.NORBELA_SERVER_BINARY;
const PASSWORD = process.env.NORBELA_DEMO_PASSWORD ?? 'Norbela-demo-2026';
const tag = Date.now().toString(36).slice(-5).toUpperCase();
const lastname = `HORSLIGNE${tag}`;

const freePort = () =>
  new Promise((resolve, reject) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on('error', reject);
  });

const SERVER_URL = `http://127.0.0.1:${await freePort()}`;

const folders = [];
const fresh = (prefix) => {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  folders.push(dir);
  return dir;
};

let serverEnv;
let server;
let driver;
let session;

async function startServer() {
  server = spawn(SERVER_BINARY, ['serve', '--listen', new URL(SERVER_URL).host], { env: serverEnv, stdio: 'ignore' });
  const started = server;
  await waitFor(async () => {
    assert.equal(started.exitCode, null, 'the server stopped during start-up');
    return (await fetch(`${SERVER_URL}/api/health`)).ok;
  }, { timeout: 60000, what: 'the server' });
}

async function stopServer() {
  if (!server || server.exitCode !== null) return;
  const exited = new Promise((r) => server.once('exit', r));
  server.kill('SIGTERM');
  await exited;
}

const api = (...args) => callApi(SERVER_URL, ...args);
const prepareStudent = () =>
  prepareDeskStudent(api, PASSWORD, { level: '3e', section: tag, registrationFee: 20000, tuitionFee: 80000, student: { firstname: 'Fifamè', lastname, birthIn: 'Abomey', birthAt: '2011-04-12' } });

const HELPERS = PAGE_HELPERS + `
  const text = () => document.body.textContent;
  const idb = (read) => new Promise((resolve, reject) => {
    const open = indexedDB.open('keyval-store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('keyval', 'readonly');
      const store = tx.objectStore('keyval');
      const out = read(store);
      tx.oncomplete = () => { open.result.close(); resolve(out()); };
    };
  });
  const queued = () => idb((store) => {
    const keys = store.getAllKeys(), values = store.getAll();
    return () => keys.result.map((k, i) => [String(k), values.result[i]])
      .filter(([k]) => k.startsWith('norbela-mutation-') && k !== 'norbela-mutation-queue-owner').map(([, v]) => v);
  });
  const savedCache = () => idb((store) => { const r = store.get('norbela-query-cache'); return () => JSON.stringify(r.result ?? null); });
`;
const page = (body, ...args) => session.run(HELPERS + body, ...args);
/** Waits for a condition in the page; on time-out, the error tells what the window showed. */
async function until(body, what, timeout = 60000) {
  try {
    return await waitFor(() => page(body), { timeout, what, interval: 200 });
  } catch (error) {
    const shown = await page(`return (document.querySelector('[role=dialog]') ?? document.body).innerText.slice(0, 1500);`).catch(() => '?');
    throw new Error(`${error.message}\nshown: ${shown}`);
  }
}

const OFFLINE_BANNER = 'Vous etes hors-ligne. Les modifications seront synchronisees automatiquement.';
const SAVED_FIGURES = 'Hors-ligne : chiffres enregistrés le ';

before(async () => {
  assert.ok(SERVER_BINARY, 'NORBELA_SERVER_BINARY names the server to start');
  const data = fresh('norbela-window-offline-server-');
  serverEnv = { ...process.env, NORBELA_DATA_DIR: data, NORBELA_DATABASE: `sqlite:${data}/norbela.db`, NORBELA_FAST_PASSWORD_HASH: '1' };
  delete serverEnv.NORBELA_LISTEN;
  for (const step of [['migrate'], ['seed', '--demo']]) {
    const run = spawnSync(SERVER_BINARY, step, { env: serverEnv, encoding: 'utf8' });
    assert.equal(run.status, 0, `${step.join(' ')}: ${run.error ?? run.stderr}`);
  }
  await startServer();
  await prepareStudent();
  driver = await startDriver({ NORBELA_PROFILE_DIR: fresh('norbela-window-offline-profile-'), NORBELA_AUTOMATION_SERVER_URL: SERVER_URL });
  session = await newSession(driver);
  await session.waitReady();
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  await stopServer();
  folders.forEach((dir) => rmSync(dir, { recursive: true, force: true }));
});

test('a payment queued without the server survives a restart of the window and is sent when the server answers again', { timeout: 360000 }, async () => {
  assert.equal(await page(`return window.__NORBELA_API_BASE__;`), SERVER_URL);
  await until(`return !!document.querySelector('input[type=password]');`, 'the sign-in screen');
  await page(`
    type(document.querySelector('#identifier'), 'caissier@lauriers.test');
    type(document.querySelector('#password'), ${JSON.stringify(PASSWORD)});
    byText('button', 'Se connecter').click();
    return true;`);
  await until(`return location.pathname === '/caisse/scolarites' && text().includes('Ma caisse');`, 'the cashier desk');
  // What the desk needs without the server is on disk: the year's students, the methods, the takings.
  await until(`const saved = await savedCache(); return ['"payment-registration-index"', '"payment-methods"', '"cashier-payments"'].every((k) => saved.includes(k));`, 'the saved desk');

  // The server goes away; the computer's network stays up.
  await stopServer();
  assert.equal(await page(`return navigator.onLine;`), true);
  await until(`const b = byText('button', 'Enregistrer une scolarité'); if (!b || b.disabled) return false; b.click(); return true;`, 'the desk button');
  await until(`const s = document.querySelector('input[placeholder="Matricule, N° EducMaster ou nom..."]'); if (!s) return false; type(s, ${JSON.stringify(lastname.toLowerCase())}); return true;`, 'the student search');
  await until(`const r = byText('[role=dialog] button', ${JSON.stringify(lastname)}); if (!r || !text().includes('Hors-ligne : recherche parmi')) return false; r.click(); return true;`, 'the student found on this device');
  await until(`const t = document.querySelector('#payment-method'); return !!t && !t.disabled && text().includes(${JSON.stringify(SAVED_FIGURES)}) && text().includes('Solde (100\u202F000 FCFA)');`, 'the payment form on saved figures');
  await page(`type(document.querySelector('#payment-amount'), '30000'); key(document.querySelector('#payment-method'), 'Enter'); return true;`);
  await until(`const o = byText('[role=option]', 'Espèces'); if (!o) return false; key(o, 'Enter'); return true;`, 'the cash method');
  await until(`return document.querySelector('#payment-method').textContent.includes('Espèces');`, 'the chosen method');
  await page(`byText('button', 'Enregistrer le paiement').click(); return true;`);
  await until(`return text().includes('Modification enregistree hors-ligne') && document.querySelector('[data-testid=queue-badge]')?.textContent === '1';`, 'the payment queued');
  const [record] = await page(`return await queued();`);
  assert.match(record.endpoint, /^\/api\/registrations\/\d+\/payments$/);
  assert.deepEqual(record.body, { amount: 30000, method: 'cash' });

  // The window is closed and opened again while the server is still away.
  await session.close();
  session = await newSession(driver);
  await session.waitReady();
  await until(`return location.pathname === '/caisse/scolarites' && text().includes('Ma caisse') && text().includes(${JSON.stringify(SAVED_FIGURES)});`, 'the saved desk after the restart');
  await until(`return document.querySelector('[data-testid=queue-badge]')?.textContent === '1' && text().includes(${JSON.stringify(OFFLINE_BANNER)});`, 'the queue and the offline banner');
  const state = await page(`return { refused: text().includes('Accès refusé'), english: text().includes('Failed to fetch'), queue: (await queued()).map((r) => [r.id, r.idempotencyKey, r.status]) };`);
  // The replay tried at start found no server: the record is still waiting, with its key.
  assert.deepEqual(state, { refused: false, english: false, queue: [[record.id, record.idempotencyKey, 'pending']] });

  // The server comes back; nobody touches the window.
  await startServer();
  await until(`return text().includes('1 modification synchronisee');`, 'the queue replayed', 90000);
  await until(`return !document.querySelector('[data-testid=queue-badge]') && !text().includes(${JSON.stringify(SAVED_FIGURES)}) && !text().includes(${JSON.stringify(OFFLINE_BANNER)});`, 'the desk fetched again');
  assert.deepEqual(await page(`return await queued();`), []);
  await until(`return [...document.querySelectorAll('tr')].some((r) => r.textContent.includes(${JSON.stringify(lastname)}) && r.textContent.includes('30\u202F000 FCFA'));`, 'the payment in the desk list');

  // Sent once, with the key it was queued with.
  const { token } = await api(null, 'POST', '/api/login', { username: 'caissier@lauriers.test', password: PASSWORD });
  const list = await api(token, 'GET', `/api/cashier/payments?search=${lastname}`);
  assert.deepEqual(list.items.map((p) => p.amount), [30000]);
});
