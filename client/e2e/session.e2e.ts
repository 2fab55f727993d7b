import { DEMO_ACCOUNTS, expect, forgetSession, loginAs, readStorage, test } from './fixtures';

test.describe('landing workspace of each demo account', () => {
  const cases = [
    ['director', DEMO_ACCOUNTS.director.email, '/dashboard'],
    ['cashier', DEMO_ACCOUNTS.cashier.email, '/caisse/scolarites'],
    ['teacher', DEMO_ACCOUNTS.teacher.email, '/enseignant/dashboard'],
    // Session monitoring once the build holds its screen, the dashboard until then.
    ['prefect', DEMO_ACCOUNTS.prefect.email, '/(suivi-seances|dashboard)'],
    ['teacher and director', DEMO_ACCOUNTS.teacherDirector.email, '/dashboard'],
    ['admin', DEMO_ACCOUNTS.admin.email, '/dashboard'],
    ['cashier by NPI', DEMO_ACCOUNTS.cashier.npi, '/caisse/scolarites'],
  ] as const;

  for (const [name, identifier, path] of cases) {
    test(`${name} lands on ${path}`, async ({ page }) => {
      // The toast shows for a few seconds from the sign-in: watch for it from the start, so that a slow
      // landing page cannot hide it before it is looked for.
      const toast = page.getByText('Connexion réussie').waitFor({ state: 'visible', timeout: 30_000 });
      await loginAs(page, identifier);
      await toast;
      await expect(page).toHaveURL(new RegExp(`${path}$`));
    });
  }
});

test('a wrong password shows the fixed toast and stays on the sign-in screen', async ({ page }) => {
  await page.goto('/');
  await page.getByLabel('E-mail ou NPI').fill(DEMO_ACCOUNTS.director.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill('mauvais-mot-de-passe');
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await expect(page.getByText('Identifiants incorrects')).toBeVisible();
  await expect(page).toHaveURL(/\/$/);
  expect((await readStorage(page)).local).toEqual({});
});

test('the sign-in form refuses a malformed identifier before sending anything', async ({ page }) => {
  let sent = 0;
  page.on('request', (r) => r.url().includes('/api/login') && sent++);
  await page.goto('/');
  await page.getByLabel('E-mail ou NPI').fill('123456789');
  await page.getByLabel('Mot de passe', { exact: true }).fill('12345');
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await expect(page.getByText('Entrez une adresse e-mail valide ou un NPI (10 chiffres)')).toBeVisible();
  await expect(page.getByText('Le mot de passe doit contenir au moins 6 caractères')).toBeVisible();
  expect(sent).toBe(0);
});

test('without "Se souvenir de moi" the session lives only for the run', async ({ context, page }) => {
  await loginAs(page, DEMO_ACCOUNTS.cashier.email, { remember: false });
  const stored = await readStorage(page);
  expect(stored.local).toEqual({ auth_storage: 'session' });
  expect(Object.keys(stored.session).sort()).toEqual(['auth', 'jwt_token', 'refresh_token']);

  // A new window of the same profile starts with empty per-run storage: the sign-in screen.
  const restarted = await context.newPage();
  await restarted.goto('/caisse/scolarites');
  await expect(restarted.getByRole('heading', { name: 'Bienvenue', exact: true })).toBeVisible();
});

test('with "Se souvenir de moi" the session survives a restart and moves out of per-run storage', async ({ context, page }) => {
  await loginAs(page, DEMO_ACCOUNTS.cashier.email, { remember: false });
  await forgetSession(page);
  await loginAs(page, DEMO_ACCOUNTS.cashier.email, { remember: true });
  const stored = await readStorage(page);
  expect(stored.session).toEqual({});
  expect(stored.local.auth_storage).toBe('local');
  expect(Object.keys(stored.local).sort()).toEqual(['auth', 'auth_storage', 'jwt_token', 'refresh_token']);
  const session = JSON.parse(stored.local.auth!);
  expect(session).toMatchObject({ roles: ['ROLE_CASHIER'], email: DEMO_ACCOUNTS.cashier.email });

  const restarted = await context.newPage();
  await restarted.goto('/');
  await expect(restarted).toHaveURL(/\/caisse\/scolarites$/);
});

test('the forgotten-password screen confirms without saying whether the account exists', async ({ page }) => {
  await page.goto('/');
  await page.getByRole('link', { name: 'Mot de passe oublié ?' }).click();
  await expect(page).toHaveTitle('Mot de passe oublié - Norbela');
  await page.getByLabel('E-mail ou NPI').fill('personne@inconnu.test');
  await page.getByRole('button', { name: 'Envoyer le lien' }).click();
  await expect(page.getByRole('heading', { name: 'Vérifiez vos emails' })).toBeVisible();
  await page.getByRole('link', { name: 'Retour à la connexion' }).click();
  await expect(page.getByRole('heading', { name: 'Bienvenue', exact: true })).toBeVisible();
});

test('a reset link that is not valid is refused with the fixed toast', async ({ page }) => {
  await page.goto('/reset-password/lien-inconnu');
  await page.getByLabel('Nouveau mot de passe').fill('nouveau-secret-1');
  await page.getByLabel('Confirmer le mot de passe').fill('nouveau-secret-1');
  await page.getByRole('button', { name: 'Réinitialiser et se connecter' }).click();
  await expect(page.getByText('Lien invalide ou expiré. Refaites une demande.')).toBeVisible();
  await expect(page).toHaveURL(/reset-password/);
});
