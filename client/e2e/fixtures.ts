import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { test as base, expect, type Page } from '@playwright/test';

export { expect };

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

/**
 * Each worker has a server and a database of its own (e2e/serve.sh on a free port: migrate, demo seed,
 * serve), so that tests of different workers never change each other's data; a worker's tests run one
 * after the other. NORBELA_E2E_BASE_URL points every worker at a server already running instead.
 */
export const test = base.extend<object, { workerServer: string }>({
  workerServer: [
    async ({}, use) => {
      const external = process.env.NORBELA_E2E_BASE_URL;
      if (external) return use(external);
      const port = await freePort();
      const url = `http://127.0.0.1:${port}`;
      const script = fileURLToPath(new URL('./serve.sh', import.meta.url));
      const server = spawn('bash', [script], { env: { ...process.env, NORBELA_E2E_PORT: String(port) }, stdio: ['ignore', 'ignore', 'pipe'] });
      let log = '';
      server.stderr.on('data', (chunk) => { log += chunk; });
      const exited = new Promise((resolve) => server.once('exit', resolve));
      const deadline = Date.now() + 120_000;
      for (;;) {
        if (server.exitCode !== null) throw new Error(`the test server stopped during start-up:\n${log}`);
        if (await fetch(`${url}/api/health`).then((r) => r.ok, () => false)) break;
        if (Date.now() > deadline) throw new Error(`the test server did not answer in time:\n${log}`);
        await new Promise((r) => setTimeout(r, 100));
      }
      await use(url);
      server.kill('SIGTERM');
      await exited;
    },
    { scope: 'worker', timeout: 180_000 },
  ],
  baseURL: async ({ workerServer }, use) => use(workerServer),
});

/** The demo accounts' password (the server's default). */
export const DEMO_PASSWORD = process.env.NORBELA_DEMO_PASSWORD ?? 'Norbela-demo-2026';

/** Demo accounts of the seed and the workspace each one lands on. */
export const DEMO_ACCOUNTS = {
  admin: { email: 'admin@norbela.test', npi: '1000000001', home: '/dashboard' },
  founder: { email: 'fondateur@lauriers.test', npi: '1000000002', home: '/dashboard' },
  director: { email: 'directeur@lauriers.test', npi: '1000000003', home: '/dashboard' },
  principal: { email: 'principal@lauriers.test', npi: '1000000004', home: '/dashboard' },
  dean: { email: 'etudes@lauriers.test', npi: '1000000005', home: '/dashboard' },
  prefect: { email: 'prefet@lauriers.test', npi: '1000000006', home: '/suivi-seances' },
  supervisor: { email: 'surveillant@lauriers.test', npi: '1000000007', home: '/suivi-seances' },
  secretary: { email: 'secretaire@lauriers.test', npi: '1000000008', home: '/dashboard' },
  accountant: { email: 'comptable@lauriers.test', npi: '1000000009', home: '/dashboard' },
  cashier: { email: 'caissier@lauriers.test', npi: '1000000010', home: '/caisse/scolarites' },
  teacher: { email: 'enseignant@lauriers.test', npi: '1000000011', home: '/enseignant/dashboard' },
  teacherDirector: { email: 'enseignant.directeur@horizon.test', npi: '1000000012', home: '/dashboard' },
  multiSchool: { email: 'polyvalent@lauriers.test', npi: '1000000013', home: '/dashboard' },
} as const;

export type DemoAccount = keyof typeof DEMO_ACCOUNTS;

/** Signs in through the sign-in screen and waits for the landing workspace. */
export async function loginAs(page: Page, email: string, { remember = true, password = DEMO_PASSWORD }: { remember?: boolean; password?: string } = {}) {
  await page.goto('/');
  await page.getByLabel('E-mail ou NPI').fill(email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(password);
  const box = page.getByRole('checkbox', { name: 'Se souvenir de moi' });
  if ((await box.getAttribute('data-state')) !== (remember ? 'checked' : 'unchecked')) await box.click();
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await expect(page).not.toHaveURL(/\/$/);
}

/** The session keys of both storages, as the page sees them. */
export function readStorage(page: Page) {
  return page.evaluate(() => {
    const pick = (s: Storage) => Object.fromEntries(['auth', 'jwt_token', 'refresh_token', 'auth_storage'].filter((k) => s.getItem(k) !== null).map((k) => [k, s.getItem(k)]));
    return { local: pick(localStorage), session: pick(sessionStorage) };
  });
}

/** The offline queue records stored in the page's local database. */
export function readQueue(page: Page): Promise<Array<{ id: string; endpoint: string; method: string; idempotencyKey: string; status: string }>> {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('keyval-store');
        open.onupgradeneeded = () => open.result.createObjectStore('keyval');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('keyval', 'readonly');
          const store = tx.objectStore('keyval');
          const keys = store.getAllKeys();
          const values = store.getAll();
          tx.oncomplete = () => {
            const out = keys.result
              .map((k, i) => [String(k), values.result[i]] as const)
              .filter(([k]) => k.startsWith('norbela-mutation-') && k !== 'norbela-mutation-queue-owner')
              .map(([, v]) => v);
            open.result.close();
            resolve(out);
          };
        };
      }),
  );
}

/** Signs out by forgetting the session in the page (the sign-out buttons belong to the workspace frames). */
export async function forgetSession(page: Page) {
  // The keys are removed from a plain file of the same origin, where the application is not running: a
  // running application would notice the missing session half-way (a call refused, then its own move to the
  // sign-in screen) and cut short the test's next navigation.
  await page.goto('/logo-norbela.png');
  await page.evaluate(() => {
    for (const s of [localStorage, sessionStorage]) for (const k of ['auth', 'jwt_token', 'refresh_token']) s.removeItem(k);
    localStorage.removeItem('auth_storage');
  });
}
