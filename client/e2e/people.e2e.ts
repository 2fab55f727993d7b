import type { APIRequestContext } from '@playwright/test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, expect, loginAs, test } from './fixtures';
import { choose, toastWith } from './staffHelpers';

const stamp = Date.now().toString().slice(-6);

async function tokenOf(request: APIRequestContext, email: string): Promise<string> {
  const r = await request.post('/api/login', { data: { username: email, password: DEMO_PASSWORD } });
  expect(r.ok()).toBeTruthy();
  return ((await r.json()) as { token: string }).token;
}

test.describe('students and parents', () => {
  test('a director creates a parent for a student found by number', async ({ page, request }) => {
    const token = await tokenOf(request, DEMO_ACCOUNTS.director.email);
    const regs = await request.get('/api/schools/1/registrations?status=active&limit=1', { headers: { Authorization: `Bearer ${token}` } });
    const student = ((await regs.json()) as { items: { student: { idNumber: string; lastname: string } }[] }).items[0].student;

    await loginAs(page, DEMO_ACCOUNTS.director.email);
    await page.goto('/parents');
    await expect(page.getByText('Total parents')).toBeVisible();
    await page.getByRole('button', { name: 'Nouveau parent' }).click();
    const dialog = page.getByRole('dialog');
    await expect(dialog.getByLabel('Numéro NPI *')).toBeDisabled();
    await dialog.getByLabel("Numéro matricule ou Educmaster de l'élève *").fill('INCONNU-0');
    await dialog.getByRole('button', { name: 'Rechercher' }).click();
    await expect(dialog.getByText('Aucun élève trouvé avec ce numéro dans cette école.')).toBeVisible();
    await expect(dialog.getByLabel('Numéro NPI *')).toBeDisabled();

    await dialog.getByLabel("Numéro matricule ou Educmaster de l'élève *").fill(student.idNumber);
    await dialog.getByRole('button', { name: 'Rechercher' }).click();
    await expect(dialog.getByText(new RegExp(`${student.lastname}.* — ${student.idNumber}`))).toBeVisible();
    const npi = `58${stamp}77`;
    await dialog.getByLabel('Numéro NPI *').fill(npi);
    await dialog.getByLabel('Nom du parent *', { exact: true }).fill(`Parent${stamp}`);
    await dialog.getByLabel('Prénom du parent *').fill('Rosine');
    await dialog.getByLabel('Téléphone du parent *').fill('0197123456');
    await choose(dialog, /smartphone/, 'Oui');
    await page.screenshot({ path: '../build/playwright-results/new-parent.png' });
    await dialog.getByRole('button', { name: 'Enregistrer le parent' }).click();
    await expect(toastWith(page, 'Parent enregistré')).toBeVisible();
    await expect(page.getByRole('dialog')).toHaveCount(0);

    await page.getByPlaceholder('Rechercher un parent...').fill(npi);
    const row = page.getByRole('row', { name: new RegExp(`Parent${stamp} Rosine`) });
    await expect(row).toBeVisible();
    await expect(row).toContainText(student.lastname);
    await page.screenshot({ path: '../build/playwright-results/parents.png' });
  });
});

test.describe('school team', () => {
  test('a director adds a member with two roles, then removes him', async ({ page }) => {
    await loginAs(page, DEMO_ACCOUNTS.director.email);
    await page.goto('/equipes/personnel');
    await expect(page.getByRole('cell', { name: /Houngbédji/ })).toBeVisible();
    await page.getByRole('button', { name: 'Ajouter un membre' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: /Nouveau compte/ }).click();
    await dialog.getByLabel('Prénom').fill('Odile');
    await dialog.getByLabel('Nom', { exact: true }).fill(`Membre${stamp}`);
    await dialog.getByLabel('Email').fill(`odile.${stamp}@exemple.bj`);
    await dialog.getByLabel('Téléphone').fill('0196000000');
    await dialog.getByLabel('NPI (10 chiffres)').fill(`9a${stamp}12b3`);
    await expect(dialog.getByLabel('NPI (10 chiffres)')).toHaveValue(`9${stamp}123`);
    await expect(dialog.getByRole('button', { name: 'Ajouter' })).toBeDisabled();
    await dialog.getByLabel('Secrétaire').check();
    await dialog.getByLabel('Caissier').check();
    await page.screenshot({ path: '../build/playwright-results/add-member.png' });
    await dialog.getByRole('button', { name: 'Ajouter' }).click();
    await expect(toastWith(page, 'Membre ajouté — ses identifiants lui ont été envoyés par email.')).toBeVisible();

    const row = page.getByRole('row', { name: new RegExp(`Odile Membre${stamp}`) });
    await expect(row).toContainText('Secrétaire');
    await expect(row).toContainText('Caissier');
    await page.screenshot({ path: '../build/playwright-results/school-team.png' });
    page.once('dialog', (d) => void d.accept());
    await row.getByRole('button', { name: /Retirer/ }).click();
    await expect(toastWith(page, "Membre retiré de l'équipe.")).toBeVisible();
    await expect(row).toHaveCount(0);
  });
});

test.describe('public fee payment', () => {
  test('a parent pays online through the stand-in provider and the cashier sees it', async ({ page, request }) => {
    const token = await tokenOf(request, DEMO_ACCOUNTS.director.email);
    const auth = { Authorization: `Bearer ${token}` };
    const saved = await request.post('/api/schools/1/payment-providers', {
      headers: auth,
      data: { provider: 'demo', enabled: true, sandbox: true, config: { secret: `secret-${stamp}` } },
    });
    expect(saved.ok()).toBeTruthy();
    // A registration that still owes something, with the birth date its parent knows.
    const regs = (await (await request.get('/api/schools/1/registrations?status=active&limit=100', { headers: auth })).json()) as {
      items: { remaining: number; fees: number; classroom: { id: string }; student: { idNumber: string } }[];
    };
    let number = '';
    let birth = '';
    for (const r of regs.items) {
      if (r.fees <= 0 || r.remaining < 1000) continue;
      const list = (await (await request.get(`/api/schools/1/student-list?classroomId=${r.classroom.id}&search=${r.student.idNumber}`, { headers: auth })).json()) as {
        items: { matricule: string; birthAt: string }[];
      };
      const row = list.items.find((s) => s.matricule === r.student.idNumber && s.birthAt);
      if (row) {
        number = row.matricule;
        const [d, m, y] = row.birthAt.split('/');
        birth = `${y}-${m}-${d}`;
        break;
      }
    }
    expect(number).not.toBe('');

    await page.goto('/paiement-scolarite/1');
    await page.getByLabel("Numéro matricule ou Educmaster de l'élève").fill(number);
    await page.getByLabel("Date de naissance de l'élève").fill(birth);
    await page.getByRole('button', { name: "Rechercher l'inscription" }).click();
    await expect(page.getByText('Reste à payer')).toBeVisible();
    await page.getByLabel('Montant à payer (FCFA)').fill('1000');
    await page.getByLabel('Nom du payeur').fill(`Payeur ${stamp}`);
    await page.getByLabel('Moyen de paiement').selectOption('demo');
    await page.getByRole('button', { name: 'Payer en ligne' }).click();
    await expect(page.getByText('aucun paiement réel', { exact: false })).toBeVisible();
    await page.getByRole('button', { name: 'Confirmer le paiement' }).click();
    await expect(page.getByText(/Paiement confirmé/)).toBeVisible();
    await page.screenshot({ path: '../build/playwright-results/public-payment.png' });
    const reference = ((await page.getByText(/Paiement confirmé/).textContent()) ?? '').match(/REC-\d{4}-\d{6}/)?.[0] ?? '';
    expect(reference).not.toBe('');

    await loginAs(page, DEMO_ACCOUNTS.cashier.email);
    await page.getByPlaceholder(/Rechercher/).first().fill(reference);
    const row = page.getByRole('row', { name: new RegExp(reference) });
    await expect(row).toBeVisible();
    await expect(row).toContainText('Payé');
  });
});
