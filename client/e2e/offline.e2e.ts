import type { Page } from '@playwright/test';
import { DEMO_ACCOUNTS, expect, forgetSession, loginAs, readQueue, test } from './fixtures';

const badge = (page: Page) => page.getByTestId('queue-badge');

test('a write made offline is queued, listed, then replayed once with its idempotency key', async ({ context, page }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  // Open the queue screen once while online, then move inside the application (no reload), so that
  // its code is already loaded when the network is cut: a browser cannot fetch it offline.
  await page.goto('/file-attente');
  await expect(page.getByRole('main').getByRole('heading', { name: "File d'attente hors-ligne" })).toBeVisible();
  await page.getByRole('link', { name: 'Notifications' }).first().click();
  await expect(page).toHaveURL(/\/notifications$/);
  const markAll = page.getByRole('button', { name: /Tout marquer comme lu/ });
  await expect(markAll, 'the demo seed holds unread notifications for the director').toBeVisible();

  const sent: { key: string | null }[] = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/api/notifications/read-all')) sent.push({ key: r.headers()['x-idempotency-key'] ?? null });
  });

  await context.setOffline(true);
  await expect(page.getByText('Vous etes hors-ligne. Les modifications seront synchronisees automatiquement.')).toBeVisible();
  await markAll.click();
  await expect(page.getByText('Modification enregistree hors-ligne')).toBeVisible();
  await expect(badge(page)).toHaveText('1');
  const [record] = await readQueue(page);
  expect(record).toMatchObject({ endpoint: '/api/notifications/read-all', method: 'POST', status: 'pending' });
  expect(sent).toHaveLength(0);

  await badge(page).click();
  await expect(page).toHaveURL(/\/file-attente$/);
  await expect(page.getByText('1 en attente, 0 en echec')).toBeVisible();
  await expect(page.getByTestId('queue-row')).toHaveCount(1);
  await expect(page.getByTestId('queue-row').getByText('/api/notifications/read-all')).toBeVisible();
  await expect(page.getByTestId('queue-row').getByText('En attente')).toBeVisible();
  await expect(page.getByText('Hors-ligne', { exact: true })).toBeVisible();

  await context.setOffline(false);
  await expect(page.getByText('1 modification synchronisee')).toBeVisible();
  await expect(badge(page)).toHaveCount(0);
  await expect(page.getByText('Tout est synchronise')).toBeVisible();
  expect(sent).toEqual([{ key: record.idempotencyKey }]);
  expect(await readQueue(page)).toEqual([]);

  // The same key sent again is answered as the first time: the write is safe to repeat.
  const token = await page.evaluate(() => localStorage.getItem('jwt_token'));
  const again = async () =>
    page.request.post('/api/notifications/read-all', {
      headers: { Authorization: `Bearer ${token}`, 'X-Idempotency-Key': record.idempotencyKey, 'Content-Type': 'application/ld+json', Accept: 'application/ld+json' },
    });
  const [first, second] = [await again(), await again()];
  expect(first.ok()).toBe(true);
  expect(second.status()).toBe(first.status());
  expect(await second.json()).toEqual(await first.json());
});

/** Puts a write in the queue as if it had been refused earlier (a failed record is not replayed by itself). */
async function queueFailedWrite(page: Page) {
  await page.evaluate(
    () =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('keyval-store');
        open.onupgradeneeded = () => open.result.createObjectStore('keyval');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('keyval', 'readwrite');
          const id = crypto.randomUUID();
          tx.objectStore('keyval').put(
            { id, endpoint: '/api/notifications/read-all', method: 'POST', meta: { description: 'Creation - notifications/read-all' }, timestamp: Date.now(), status: 'failed', retryCount: 1, idempotencyKey: id, errorMessage: 'Refus' },
            `norbela-mutation-${id}`,
          );
          tx.oncomplete = () => {
            open.result.close();
            window.dispatchEvent(new Event('offline-queue-change'));
            resolve();
          };
        };
      }),
  );
}

test('signing in as another account deletes the queued writes; the same account keeps them', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await queueFailedWrite(page);
  await expect(badge(page)).toHaveText('1');

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  expect(await readQueue(page)).toHaveLength(1);

  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.cashier.email);
  await expect(page.getByText("1 modification hors-ligne d'un autre compte a ete supprimee.")).toBeVisible();
  expect(await readQueue(page)).toEqual([]);
  await expect(badge(page)).toHaveCount(0);
});

test('a view never opened shows the offline notice in its frame, then itself when the network returns', async ({ context, page }) => {
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await expect(page).toHaveURL(/\/dashboard$/);
  await context.setOffline(true);
  await page.getByRole('button', { name: 'Pédagogie' }).click();
  await page.getByRole('link', { name: 'Classes', exact: true }).first().click();
  await expect(page).toHaveURL(/\/classes$/);
  await expect(page.getByText("Cette page n'a pas encore été ouverte sur cet appareil : elle s'affichera au retour de la connexion.")).toBeVisible();
  // The frame is still there: the menu leads elsewhere.
  await expect(page.getByRole('link', { name: 'Programmes' }).first()).toBeVisible();

  await context.setOffline(false);
  await expect(page.getByRole('main').getByPlaceholder('Rechercher une classe...')).toBeVisible();
  await expect(page.getByText("Cette page n'a pas encore été ouverte sur cet appareil")).toHaveCount(0);
});
