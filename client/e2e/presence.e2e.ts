import { execFileSync } from 'node:child_process';
import type { APIRequestContext, Page } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, loginAs, test } from './fixtures';

// A director asks, on his own computer, to show the school's presence QR code, authorises that screen from
// the screen list, then sees the code: a real QR reader (zbarimg) reads from the picture the payload the
// server gives that screen, the code changes with the server's rotation within the card's poll period, and
// the screen stops showing it once withdrawn.
const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };
const PAYLOAD = /^NBQ1\.(\d+)\.(\d+)\.(\d+)\.[A-Za-z0-9_-]{16}$/;

/** The text a real QR reader finds in the picture of the card's code. */
async function readQr(page: Page, name: string): Promise<string> {
  const file = test.info().outputPath(`${name}.png`);
  await page.getByTestId('presence-qr').screenshot({ path: file });
  return execFileSync('zbarimg', ['--quiet', '--raw', file], { encoding: 'utf8' }).trim();
}

/** The payload the server gives the screen named by `deviceToken`, asked under the director's account. */
async function serverPayload(request: APIRequestContext, schoolId: string, deviceToken: string): Promise<string> {
  const login = await request.post('/api/login', { data: { username: DEMO_ACCOUNTS.director.email, password: DEMO_PASSWORD }, headers: JSON_HEADERS });
  const token = (await login.json()).token as string;
  const state = await request.get(`/api/schools/${schoolId}/qr-display`, {
    headers: { ...JSON_HEADERS, Authorization: `Bearer ${token}`, 'X-Device-Token': deviceToken },
  });
  expect(state.ok(), await state.text()).toBe(true);
  return (await state.json()).qr.payload as string;
}

test('a director authorises his screen and sees the rotating code', async ({ page, request }) => {
  test.setTimeout(180_000);
  await loginAs(page, DEMO_ACCOUNTS.director.email);
  await page.goto('/controle-presence?tab=qr');
  await expect(page.getByRole('tab', { name: 'QR en direct' })).toHaveAttribute('data-state', 'active');

  // Not authorised yet: ask, and read the pairing code off the screen.
  await page.getByRole('button', { name: "Demander l'autorisation pour cet appareil" }).click();
  await expect(page.getByText('Demande envoyée à la direction')).toBeVisible();
  const code = (await page.getByTestId('pairing-code').textContent())?.trim() ?? '';
  expect(code).toMatch(/^\d{6}$/);

  // Authorise the request showing that code, under a name.
  await page.getByRole('tab', { name: 'Appareils autorisés' }).click();
  await expect(page).toHaveURL(/tab=devices/);
  const pending = page.getByTestId('pending-device').filter({ hasText: code });
  await pending.getByLabel("Nom de l'appareil").fill('Poste de la direction');
  await pending.getByRole('button', { name: 'Autoriser' }).click();
  await expect(page.getByText('Appareil autorisé', { exact: true })).toBeVisible();
  await expect(page.getByTestId('active-device').filter({ hasText: 'Poste de la direction' })).toBeVisible();

  // The live tab shows the code.
  await page.getByRole('tab', { name: 'QR en direct' }).click();
  await expect(page.getByText('Appareil autorisé : Poste de la direction')).toBeVisible();
  await expect(page.getByText('Se renouvelle toutes les 30s')).toBeVisible();

  const deviceToken = await page.evaluate(() => localStorage.getItem('norbela_device_token') ?? '');
  expect(deviceToken).toMatch(/^[0-9a-f]{64}$/);
  const read = await readQr(page, 'first');
  const [, school, step, device] = PAYLOAD.exec(read) ?? [];
  expect(read, 'a presence payload').toMatch(PAYLOAD);
  // The picture holds what the server gives this screen now, or one step before.
  const now = await serverPayload(request, school, deviceToken);
  const [, nowSchool, nowStep, nowDevice] = PAYLOAD.exec(now) ?? [];
  expect([nowSchool, nowDevice]).toEqual([school, device]);
  expect(Number(nowStep) - Number(step)).toBeGreaterThanOrEqual(0);
  expect(Number(nowStep) - Number(step)).toBeLessThanOrEqual(1);
  if (nowStep === step) expect(read).toBe(now);

  // The server moves to the next step every 30 s and the card polls every 10 s: the code shown changes
  // within 40 s, to a later step of the same screen.
  const firstPicture = await page.getByTestId('presence-qr').locator('path').getAttribute('d');
  await expect
    .poll(() => page.getByTestId('presence-qr').locator('path').getAttribute('d'), { timeout: 60_000, intervals: [1_000] })
    .not.toBe(firstPicture);
  const next = await readQr(page, 'next');
  const [, nextSchool, nextStep, nextDevice] = PAYLOAD.exec(next) ?? [];
  expect([nextSchool, nextDevice]).toEqual([school, device]);
  expect(Number(nextStep)).toBeGreaterThan(Number(step));

  // Withdrawn from the screen list, the screen stops showing the code at its next poll.
  await page.getByRole('tab', { name: 'Appareils autorisés' }).click();
  const screen = page.getByTestId('active-device').filter({ hasText: 'Poste de la direction' });
  await screen.getByRole('button', { name: 'Retirer' }).click();
  await expect(page.getByText('Habilitation retirée', { exact: true }).first()).toBeVisible();
  await expect(screen).toHaveCount(0);
  await page.getByRole('tab', { name: 'QR en direct' }).click();
  await expect(page.getByRole('heading', { name: 'Appareil non autorisé' })).toBeVisible({ timeout: 15_000 });
  await expect(page.getByTestId('presence-qr')).toHaveCount(0);
});
